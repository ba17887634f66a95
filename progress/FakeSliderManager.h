#pragma once

#include <string>
#include <string_view>

#include "platform/scene/Component.h"
#include "platform/scene/Handle.h"

namespace epoch {

class AgeController;
class SliderController;
class Text;
class Transform;

// The year gauge: the main slider (its first child) spans the years from the
// current age to the next, and a year label rides the bar at the height of its
// fill, showing the year reached. It follows the main slider on the start screen,
// hides the bar while the run is stopped or at the level-end run, and after a
// portal gate is passed shows that gate's progress on the main slider.
//
// The year label "YearShowUi" and the era-suffix label "EraText" are found under
// the gauge by name when a template does not set them.
class FakeSliderManager : public Component {
public:
    EPOCH_COMPONENT(FakeSliderManager)

    // Local heights of the bar's bottom (fill 0) and top (fill 1).
    static constexpr float kBarBottom = -250;
    static constexpr float kBarSpan = 500;
    static constexpr float kFollowSeconds = 0.2f;
    // Ages from this index on carry the era suffix.
    static constexpr int kSuffixFromAge = 3;
    static constexpr const char* kEraSuffix = "AC";

    ComponentHandle<::epoch::AgeController> _ageController;
    ComponentHandle<SliderController> _sliderController;
    ObjectHandle YearShowUi;
    ComponentHandle<Text> eraSuffixText;
    bool IsFirst = true;
    bool canUpdatePosition = false;

    void UpdatePosition();
    // Shows a gate slider's position on the main slider. The pictures are not used:
    // the bar takes its pictures from the age.
    void GetSliderValue(float _amount, std::string_view framePicture, std::string_view fillPicture);
    static float CalculateYearShowUiPosition(float startValue, float endValue, float percentage) {
        return (endValue - startValue) * percentage + startValue;
    }
    // The year as the label writes it: rounded, no separators, empty for 0.
    static std::string FormatYear(float year);

    template <class V>
    void VisitFields(V&) {}

protected:
    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnStart() override;
    void OnUpdate() override;

private:
    void SliderImageTrue();
    void SliderImageFalse();
    void WriteYear();
    SceneObject* Bar() const;
};

}  // namespace epoch

#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "platform/scene/Component.h"
#include "platform/scene/Handle.h"

namespace epoch {

class AgeController;
class Image;
class LevelManager;
class TeleportGateController;
class Text;

// A progress bar toward the next age. Each level of the bar (one age) costs an
// amount that grows from level to level; an amount handed in is booked at once
// against the booked level and split into bar movements that are animated one
// after another. One or two checkpoints along the bar each give the weapon one
// more level when a movement ends past them; a full bar advances the shown level
// and, on a portal gate, asks the gate to open and raise the age.
//
// The main slider is the vertical bar of the year gauge (its fill is kept in the
// record's sliderValue); gate sliders sit on each portal gate's root.
class SliderController : public Component {
public:
    EPOCH_COMPONENT(SliderController)

    // Completion action of a fill: called with the new shown level each time a step
    // of that fill ends at a full bar.
    using CompleteAction = std::function<void(std::int32_t)>;

    // One fill step: how far it moves the bar (fraction of the bar), its action and
    // the seconds its animation takes.
    struct FillAndAction {
        float fillPercentage = 0;
        CompleteAction action;
        float duration = 0;
        FillAndAction() = default;
        FillAndAction(float fill, float seconds, CompleteAction completeAction)
            : fillPercentage(fill), action(std::move(completeAction)), duration(seconds) {}
    };

    // Bar positions of the checkpoints: the single one, and the two of a double.
    static constexpr float kSingleCheckpoint = 0.35f;
    static constexpr float kFirstOfDouble = 0.33f;
    static constexpr float kSecondOfDouble = 0.66f;
    // Below this the bar counts as started over: its checkpoints are ahead again.
    static constexpr float kRestartBelow = 0.2f;

    // Authored, in declared order.
    ComponentHandle<Image> fillArea;
    std::vector<float> neededAmounts;
    float initialNeededAmount = 10;
    float increase = 0;
    float increseOfIncrease = 0;
    std::int32_t maxLevel = 0;
    bool isMainSlider = false;
    ComponentHandle<TeleportGateController> _teleportGateController;
    ComponentHandle<Text> currentLevelText;
    ComponentHandle<Text> nextLevelText;
    std::vector<ComponentHandle<Image>> CheckPoints;
    bool CanFill = true;
    std::vector<std::string> imageSprites;
    bool CanReachCheckPoint1 = false;
    bool CanReachCheckPoint2 = false;
    float NextCheckPoint = 0;
    bool IsGateSlider = false;
    ComponentHandle<Image> currentLevelImage;
    ComponentHandle<Image> nextLevelImage;
    ComponentHandle<Text> maximumText;
    // The object shown at the last level: maximumText's, or a child "MaximumText" of any look.
    ObjectHandle maximumObject;
    bool isFilling = false;
    bool achievedLevelMax = false;
    bool sliderLevelMax = false;
    std::deque<FillAndAction> sliderValues;
    std::int32_t achievedLevel = 0;
    std::int32_t sliderLevel = 0;
    float achievedPercentage = 0;
    ComponentHandle<::epoch::AgeController> _ageController;
    std::int32_t CheckPoint = 0;
    ComponentHandle<::epoch::LevelManager> LevelManager;
    bool CanStartFill = false;
    bool IsNotRuntime = true;
    bool isPrimaryDoor = false;

    // Hands an amount in: the bar moves by it over `time` seconds in total.
    void Fill(float totalAmount, float time, CompleteAction completeAction = {});
    float GetNeededAmount(std::int32_t level) const;
    // Reloads the pictures, the checkpoint count and the markers for the current age.
    void GetNewSlider();
    // Shows this slider's position on the year gauge.
    void SetSliderValues();
    float CurrentFillAmount() const;
    Image* GetfillArea() const;
    // Set the bar's position at once, without a tween and without booking.
    void FillAreaFiller(float fill);
    void SetDefaultSliderValue(float fillAmount) { FillAreaFiller(fillAmount); }

    template <class V>
    void VisitFields(V& v) {
        v.Field("neededAmounts", neededAmounts);
        v.Field("initialNeededAmount", initialNeededAmount);
        v.Field("increase", increase);
        v.Field("increseOfIncrease", increseOfIncrease);
        v.Field("maxLevel", maxLevel);
        v.Field("isMainSlider", isMainSlider);
        v.Field("imageSprites", imageSprites);
    }

protected:
    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnStart() override;

private:
    float CalculateNeededAmount(std::int32_t level) const;
    // Books `total` and returns the bar movements it makes (valid until the next booking).
    const std::vector<float>& GetFillPercentages(float total);
    void FillSlider();
    void CheckNextValue(float finalValue, const CompleteAction& completeAction);
    void HandleCheckpointOpen();
    void ChangeImage();
    void GetValue();
    std::int32_t CurrentAge() const;
    void SetMarker(std::size_t index, bool shown, const std::string* picture);

    // The completion action of the step being animated (one at a time).
    CompleteAction runningAction;
    std::vector<float> fillSteps;  // the last booking's bar movements, kept for reuse
};

}  // namespace epoch

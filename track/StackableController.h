#pragma once

#include "platform/math/Vec3.h"
#include "platform/scene/Component.h"
#include "platform/scene/Handle.h"
#include "track/IStackable.h"

namespace epoch {

class Image;
class TextLabel3D;

// A target that counts the hits it receives up to a maximum, bouncing at each one and
// showing the count on an optional slider and an optional label. Once full it takes no
// more hits (the projectile still ends on it); the full slider disappears. Its object
// carries the tag "Stackable".
//
// References content does not set are found once at creation: `sliderParent` is the
// child named "Slider" and `slider` the image at "Back/Fill" below it (or the first image); `textParent` the
// child named "Text" and `text` the first 3D label below it.
class StackableController : public Component, public IStackable {
public:
    EPOCH_COMPONENT(StackableController)

    static constexpr const char* SliderChild = "Slider";
    static constexpr const char* TextChild = "Text";
    // The slider's fill, by path below the slider holder.
    static constexpr const char* FillChild = "Back/Fill";

    // Authored.
    bool isSliderActive = true;
    bool isTextActive = true;
    float maxStackCount = 1;
    float currentStackCount = 0;
    ObjectHandle sliderParent;
    ObjectHandle textParent;
    ComponentHandle<Image> slider;
    ComponentHandle<TextLabel3D> text;
    // The local scale before the first frame: the rest scale of the bounce.
    Vec3 startScale = Vec3::One();

    void Stack(float damageAmount) override;
    void SetSlider(float fillAmount, float duration, bool shouldDeactiveWhenFull) override;
    void SetText(float amount) override;
    void Bounce() override;

    bool IsFull() const { return currentStackCount >= maxStackCount; }

    template <class V>
    void VisitFields(V& v) {
        v.Field("isSliderActive", isSliderActive);
        v.Field("isTextActive", isTextActive);
        v.Field("maxStackCount", maxStackCount);
        v.Field("currentStackCount", currentStackCount);
    }

protected:
    void OnCreate() override;
    void OnStart() override;
};

}  // namespace epoch

/*
 * Counts hits towards a maximum and mirrors the count in a bar and a label. Creation finds the
 * display references, and the start hides the displays that are switched off. Each accepted hit
 * goes through Stack, which adds first and then traces, bounces and redraws from the new count.
 */
#include "track/StackableController.h"

#include "feedback/VeltoExtensions.h"
#include "platform/base/Log.h"
#include "platform/render/TextLabel3D.h"
#include "platform/scene/Engine.h"
#include "platform/scene/SceneObject.h"
#include "platform/tween/Tweens.h"
#include "platform/ui/Image.h"
#include "track/PlainNumber.h"
#include "track/TargetTrace.h"

namespace epoch {

void StackableController::OnCreate() {
    if (!sliderParent) sliderParent = ObjectHandle(Object().FindChild(SliderChild));
    if (!slider)
        if (SceneObject* holder = sliderParent.Get()) {
            // The fallback serves a missing child only: a fill child without an Image leaves the
            // slider unset.
            SceneObject* fill = holder->FindDescendant(FillChild);
            slider = ComponentHandle<Image>(fill ? fill->GetComponent<Image>()
                                                 : holder->GetComponentInChildren<Image>());
        }
    if (!textParent) textParent = ObjectHandle(Object().FindChild(TextChild));
    if (!text)
        if (SceneObject* holder = textParent.Get())
            text = ComponentHandle<TextLabel3D>(holder->GetComponentInChildren<TextLabel3D>());
}

void StackableController::OnStart() {
    startScale = GetTransform().LocalScale();
    if (!isSliderActive) VeltoExtensions::VX_Hide(sliderParent.Get());
    if (!isTextActive) VeltoExtensions::VX_Hide(textParent.Get());
    if (isSliderActive && !slider)
        GetEngine().GetLog().Error("StackableController: " + Object().Name() +
                                   " shows a slider but has none");
    if (isTextActive && !text)
        GetEngine().GetLog().Error("StackableController: " + Object().Name() + " shows a label but has none");
}

void StackableController::Stack(float damageAmount) {
    if (IsFull()) return;
    const float before = currentStackCount;
    // The hit is added whole: 4 of 5 hit for 3 becomes 7, which the label shows and IsFull counts
    // as full.
    currentStackCount += damageAmount;
    TargetTrace::Hit(GetEngine(), Object(), before, currentStackCount);
    Bounce();
    SetSlider(currentStackCount / maxStackCount, 0.25f, true);
    SetText(currentStackCount);
}

void StackableController::Bounce() {
    VeltoExtensions::VX_Bounce(&Object(), startScale, 0.2f, 1.1f);
}

void StackableController::SetSlider(float fillAmount, float duration, bool shouldDeactiveWhenFull) {
    if (!isSliderActive) return;
    Image* image = slider.Get();
    if (!image) return;
    // Ends the fill still running from an earlier hit, which would otherwise write the same bar as
    // the new one.
    Tweens::Kill(image->Object());
    const FloatAccessor fill{
        [](void* target) { return static_cast<Image*>(target)->FillAmount(); },
        [](void* target, float value) { static_cast<Image*>(target)->SetFillAmount(value); }, image};
    // The tween ends silently with the image, so the completion may hold it directly.
    Tweens::Property(*image, fill, fillAmount, duration).OnComplete([image, shouldDeactiveWhenFull] {
        // What disappears is the image's direct parent: with the "Back/Fill" path that is "Back",
        // while the "Slider" holder itself stays active.
        if (shouldDeactiveWhenFull && image->FillAmount() == 1.0f)
            VeltoExtensions::VX_Hide(image->Object().Parent());
    });
}

void StackableController::SetText(float amount) {
    if (!isTextActive) return;
    if (TextLabel3D* label = text.Get()) label->text = PlainNumberText(amount);
}

}  // namespace epoch

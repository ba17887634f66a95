/*
 * Turns damage on one page into a tear that plays out over time. A hit lowers the health at once
 * and starts a tween; the tween's updates, not the hit itself, decide when the page comes off. The
 * page then reports to its calendar through the bar, the counter and the request for a stackable
 * page, and switches itself off last.
 */
#include "progress/CalendarPageController.h"

#include <cstdio>

#include "platform/anim/Animator.h"
#include "platform/base/Log.h"
#include "platform/scene/Engine.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/World.h"
#include "platform/tween/Tweens.h"
#include "platform/ui/Image.h"
#include "progress/CalendarManager.h"
#include "progress/ProgressTrace.h"
#include "progress/StackController.h"

namespace epoch {

void CalendarPageController::OnStart() {
    currentHealth = maxHealth;
    leftHand = ObjectHandle(GetWorld().FindByName(StackController::ObjectName));
}

void CalendarPageController::PageAnimationMovement(float amount) {
    currentHealth -= amount;
    const float healthLeft = currentHealth;
    pageRipped = false;
    // The frame value jumps to its new goal before the tween has played, so a quick second hit
    // adds to the goal and not to the frame on screen. With maxHealth 4, hits of 1 lead to 0.2325
    // and then 0.465, and the bar gets 0.25 and then 0.5. Damage beyond the health takes the goal
    // past 0.93.
    const float from = calendarFrameCurrentValue;
    const float to = kTornFrame / maxHealth * amount + from;
    calendarFrameCurrentValue = to;
    animationTime = (to - from) * kScrubPerFrame;
    const float target = to / kTornFrame;
    if (CalendarManager* calendar = calendarManager.Get()) {
        calendar->SetSlider(target);
        // SetSlider has just ignored the share if a reset is running, so it is left here for the
        // reset to replay.
        if (calendar->isSliderSetting) {
            calendar->sliderValue = target;
            char line[32];
            std::snprintf(line, sizeof line, "%g", static_cast<double>(target));
            GetEngine().GetLog().Info(line);
        }
    }
    // Owned by this page: the scrub ends silently with it.
    Tweens::Value(*this, from, to, animationTime + kScrubExtraSeconds)
        .SetEase(Ease::Linear)
        .OnUpdate([this, healthLeft](float frame) {
            Animator* animator = Object().GetComponent<Animator>();
            if (animator) animator->Play(pageAnimName, 0, frame);
            PageRipped(frame, animator, healthLeft);
        });
}

void CalendarPageController::PageRipped(float currentFrame, Animator* pageAnim,
                                        float pageCurrentHealthValue) {
    // Updates past the torn frame can keep coming, also from an overlapping scrub of an earlier
    // hit. The flag lets the first one through, so the page is counted and stacked once.
    if (currentFrame < kTornFrame || pageRipped) return;
    pageRipped = true;
    // The damage left over: a page with 1 health hit for 4 stands at -3 and stores 3.
    hitAmount = -pageCurrentHealthValue;
    if (pageAnim) pageAnim->SetFloat("Speed", 1);
    Object().Detach(true);
    calendarFrameCurrentValue = 0;
    CalendarManager* calendar = calendarManager.Get();
    if (calendar) {
        // Filling the bar first makes the reset's 0.05 s tween hold it full for a moment before it
        // empties.
        if (Image* bar = calendar->GetImage()) bar->SetFillAmount(1);
        calendar->ResetSlider();
        calendar->pageCount -= 1;
        calendar->SetCounterText();
    }
    pageRipping = true;
    if (ProgressTrace* trace = ProgressTrace::Of(GetEngine()))
        trace->Write("page torn " + Object().Name() + ", " +
                     std::to_string(calendar ? calendar->pageCount : 0) + " left");
    if (calendar) calendar->StackablePageCreate(&Object());
    Object().SetActive(false);
}

}  // namespace epoch

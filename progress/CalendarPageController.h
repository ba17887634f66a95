#pragma once

#include <string>

#include "platform/scene/Component.h"
#include "platform/scene/Handle.h"

namespace epoch {

class Animator;
class CalendarManager;

// One page of a calendar target. Damage lowers its health and scrubs its tear
// animation ("Shoot", whole at 0, torn off at 0.93 of its normalised time) by the
// share of its health it took; once the scrub reaches 0.93 the page leaves the
// calendar and a stackable page flies from it to the left hand.
class CalendarPageController : public Component {
public:
    EPOCH_COMPONENT(CalendarPageController)

    // The share of the tear animation that stands for the whole health.
    static constexpr float kTornFrame = 0.93f;
    // Scrub seconds: (frame change) / 0.38 * 0.015, plus a fixed 0.25.
    static constexpr float kScrubPerFrame = 0.015f / 0.38f;
    static constexpr float kScrubExtraSeconds = 0.25f;

    float maxHealth = 1;
    float currentHealth = 0;
    ObjectHandle leftHand;
    std::string pageAnimName = "Shoot";
    float calendarFrameCurrentValue = 0;
    float animationTime = 0;
    float hitAmount = 0;
    bool pageRipped = false;
    bool pageRipping = false;
    ComponentHandle<CalendarManager> calendarManager;

    // Applies damage to this page.
    void PageAnimationMovement(float amount);

    template <class V>
    void VisitFields(V& v) {
        v.Field("pageAnimName", pageAnimName);
    }

protected:
    void OnStart() override;

private:
    void PageRipped(float currentFrame, Animator* pageAnim, float pageCurrentHealthValue);
};

}  // namespace epoch

#pragma once

#include "platform/scene/Component.h"
#include "platform/scene/Handle.h"

namespace epoch {

// Makes a stacked page follow the page below it sideways, so the stack in the
// left hand sways as the hand moves: only the world x closes in on the page
// below, at a rate of 25 per second; height and depth ride the page's parent.
class CalendarStackMovement : public Component {
public:
    EPOCH_COMPONENT(CalendarStackMovement)

    static constexpr float kRate = 25;

    ObjectHandle connectedNode;
    bool Follow = false;

    void FollowClose() { Follow = false; }

protected:
    void OnUpdate() override;
};

}  // namespace epoch

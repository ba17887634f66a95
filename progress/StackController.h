#pragma once

#include <cstdint>
#include <vector>

#include "platform/scene/Component.h"
#include "platform/scene/Handle.h"
#include "platform/time/Routine.h"

namespace epoch {

class TeleportGateController;

// The page stack in the player's left hand (the object named "LeftHand"). Torn
// calendar pages land here; the bottom page rides the hand, every page above it is
// carried by the hand's grandparent and sways after the page below. In a portal's
// filling area the run stops, the pages jump into the gate top first, one unit of
// the gate's bar each, and two seconds after the last one the run resumes.
class StackController : public Component {
public:
    EPOCH_COMPONENT(StackController)

    static constexpr const char* ObjectName = "LeftHand";
    static constexpr float kStartValue = 0.1f;
    // Height each page adds to the stack (the calendar raises stackStartValue by it).
    static constexpr float kPageHeight = 0.03f;

    float stackStartValue = kStartValue;
    // The stacked pages, bottom first.
    std::vector<ObjectHandle> stackedCalendars;
    std::int32_t StackIndex = 0;

    void AddStack(SceneObject* stacked);
    void FillGate(TeleportGateController* teleportGateController);
    void LeftHandClose();

    template <class V>
    void VisitFields(V&) {}

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    Routine FillGateCourotine(ComponentHandle<TeleportGateController> gate);
    void ThrowPage(SceneObject& page, const ComponentHandle<TeleportGateController>& gate);
};

}  // namespace epoch

#pragma once

#include "platform/signal/Signal.h"
#include "track/GateBuffType.h"

namespace epoch {

class GateController;

// Gate events for traces and tools, one group per engine: a hit with the amount
// before and after, a broken layer step with the steps still standing, the unlock,
// a taken gate, and a group that removed its other gates.
struct GateEvents {
    Signal<GateController*, float, float> OnGateHit;
    Signal<GateController*, float> OnLayerStep;
    Signal<GateController*> OnGateUnlocked;
    Signal<GateController*, GateBuffType, float> OnGateTaken;
    Signal<GateController*> OnGroupTaken;
};

}  // namespace epoch

#pragma once

#include <vector>

#include "platform/input/PointerEvent.h"

namespace epoch {

// Something that produces raw pointer events: a timed script for headless runs,
// a bot that drives the pointer from code, or the front-end's mouse and touch.
// The Input service polls every source once per frame, in the order they were
// added, before it works out the pointer state of the frame.
class InputSource {
public:
    virtual ~InputSource() = default;

    // Appends the events that happened up to `now`: seconds of real time since
    // the source was added to the Input service (the time scale does not apply,
    // so a paused game still takes taps).
    virtual void Poll(double now, std::vector<PointerEvent>& out) = 0;
};

}  // namespace epoch

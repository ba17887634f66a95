#pragma once

#include <vector>

#include "platform/input/InputSource.h"

namespace epoch {

// A pointer driven from code: a bot or a test calls Press, MoveTo and Release
// during a frame, and the Input service picks the calls up at the start of the
// next frame, in call order.
class ProgrammableInputSource final : public InputSource {
public:
    ProgrammableInputSource() { queued.reserve(16); }

    void Press(float x, float y, int pointerId = 0) { Push(PointerEvent::Press({x, y}, pointerId)); }
    void MoveTo(float x, float y, int pointerId = 0) { Push(PointerEvent::Move({x, y}, pointerId)); }
    // Lifts the pointer where it is.
    void Release(int pointerId = 0) { Push(PointerEvent::ReleaseInPlace(pointerId)); }
    void ReleaseAt(float x, float y, int pointerId = 0) { Push(PointerEvent::Release({x, y}, pointerId)); }
    void Push(const PointerEvent& event) { queued.push_back(event); }

    std::size_t QueuedCount() const { return queued.size(); }

    void Poll(double now, std::vector<PointerEvent>& out) override;

private:
    std::vector<PointerEvent> queued;
};

}  // namespace epoch

#pragma once

#include "platform/math/Vec2.h"

namespace epoch {

// What a pointer did: a finger or mouse button went down, moved, or came up.
enum class PointerAction { Press, Move, Release };

// One raw pointer event as a source reports it. Positions are screen pixels with
// the origin at the bottom left, the same frame as the device's safe area.
struct PointerEvent {
    PointerAction action = PointerAction::Move;
    // 0 is the mouse or the first finger; each finger keeps its id while it is down.
    int pointerId = 0;
    Vec2 position;
    // A release may come without a position (a script that only says "release");
    // the pointer then stays where it last was.
    bool hasPosition = true;

    static PointerEvent Press(Vec2 at, int id = 0) { return {PointerAction::Press, id, at, true}; }
    static PointerEvent Move(Vec2 to, int id = 0) { return {PointerAction::Move, id, to, true}; }
    static PointerEvent Release(Vec2 at, int id = 0) { return {PointerAction::Release, id, at, true}; }
    static PointerEvent ReleaseInPlace(int id = 0) { return {PointerAction::Release, id, {}, false}; }
};

}  // namespace epoch

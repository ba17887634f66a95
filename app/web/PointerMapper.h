#pragma once

#include <vector>

#include "platform/base/DeviceSettings.h"
#include "platform/math/Vec2.h"

namespace epoch {

// Turns the page's pointer coordinates into the engine's. Positions in CSS
// pixels from the canvas's top left become drawing-buffer pixels from its
// bottom left. The browser's touch identifiers (any number, unique while the
// finger is down) become the small pointer ids the engine expects: the lowest
// free one, so the first finger down is 0 and an id is reused once lifted.
class PointerMapper {
public:
    // The canvas as the page lays it out and as it is drawn.
    void SetCanvas(double cssWidth, double cssHeight, int bufferWidth, int bufferHeight);

    Vec2 ToScreen(double cssX, double cssY) const;
    // A rectangle given by its CSS edges within the canvas, in screen pixels.
    PixelRect ToScreenRect(double left, double top, double right, double bottom) const;

    // The pointer id of a finger that went down (the one it already has when it is known).
    int Press(long identifier);
    // The finger's pointer id; -1 when it is not down.
    int Find(long identifier) const;
    // The finger's pointer id, now free again; -1 when it was not down.
    int Lift(long identifier);
    int FingersDown() const { return static_cast<int>(fingers.size()); }

private:
    struct Finger {
        long identifier = 0;
        int pointerId = 0;
    };

    double scaleX = 1;
    double scaleY = 1;
    int height = 0;
    std::vector<Finger> fingers;
};

}  // namespace epoch

#pragma once

#include <cstdint>

#include "platform/math/Vec2.h"
#include "platform/render/Color.h"
#include "platform/scene/Handle.h"

namespace epoch {

// How a screen burst reads its target object's position.
enum class BurstTargetSpace : std::uint8_t {
    // The object's world X and Y are pixels: an interface element laid out in screen space.
    Screen,
    // A point in the world, projected through the main camera.
    World,
};

// A burst of sprites drawn on the screen (coins, money) that springs out of a point
// and is drawn into an attractor: a counter of the interface, or any object. Handed
// to RenderWorld::StartScreenBurst, which keeps it until every sprite has arrived.
struct ScreenBurst {
    // Pixels, origin at the bottom left.
    Vec2 start;
    // The attractor, followed while it moves; when absent (or destroyed on the way),
    // targetPoint (or where the object was last seen).
    ObjectHandle target;
    BurstTargetSpace targetSpace = BurstTargetSpace::Screen;
    Vec2 targetPoint;
    int count = 12;
    Color color = Color::White();
    // Seconds until the last sprite arrives; sprites arrive over its last third.
    float duration = 1;
    // Radius in pixels of the spring-out before the sprites are drawn in.
    float scatter = 150;
    // Sprite size in pixels.
    float size = 48;
    // Interface effects ignore the time scale by default.
    bool realTime = true;
};

}  // namespace epoch

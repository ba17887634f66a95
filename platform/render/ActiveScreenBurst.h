#pragma once

#include <array>
#include <cstdint>

#include "platform/base/Random.h"
#include "platform/math/Vec2.h"
#include "platform/render/ScreenBurst.h"

namespace epoch {

// A screen burst in flight: its sprites' current pixel positions for the renderer.
// Each sprite springs out to its own scatter point over the first part of its flight
// (easing out), then is drawn into the target (easing in), arriving at its own time
// within the burst's last third, so they land one after another.
class ActiveScreenBurst {
public:
    static constexpr int kCapacity = 64;

    struct Sprite {
        Vec2 position;
        Vec2 scatterPoint;
        float arrivalTime = 0;
        bool arrived = false;
    };

    // `count` beyond kCapacity is cut to it.
    ActiveScreenBurst(std::uint32_t burstId, const ScreenBurst& description, Vec2 initialTarget,
                      Random& random);

    std::uint32_t Id() const { return id; }
    const ScreenBurst& Description() const { return desc; }
    float Elapsed() const { return elapsed; }
    int SpriteCount() const { return spriteCount; }
    const Sprite& GetSprite(int index) const { return sprites[static_cast<std::size_t>(index)]; }
    int ArrivedCount() const { return arrivedCount; }
    bool Done() const { return arrivedCount >= spriteCount; }
    Vec2 Target() const { return target; }

    // Advances by dt towards the target's current pixel position.
    void Step(float dt, Vec2 currentTarget);

private:
    std::uint32_t id;
    ScreenBurst desc;
    std::array<Sprite, kCapacity> sprites{};
    int spriteCount = 0;
    int arrivedCount = 0;
    float elapsed = 0;
    Vec2 target;
};

}  // namespace epoch

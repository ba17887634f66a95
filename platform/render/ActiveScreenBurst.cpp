/*
 * Simulates a burst of sprites in pixel space. The constructor draws each sprite's scatter point
 * and arrival time once, so Step needs no randomness: it derives every position from the elapsed
 * time and the target passed in that call. A sprite that has arrived is skipped from then on, so
 * it stays where the target was at that moment.
 */
#include "platform/render/ActiveScreenBurst.h"

#include <algorithm>
#include <cmath>

#include "platform/math/MathUtil.h"
#include "platform/tween/Easing.h"

namespace epoch {

namespace {

// Share of a sprite's flight spent springing out before it is drawn in.
constexpr float kScatterShare = 0.3f;
// Sprites arrive between this share of the duration and its end.
constexpr float kEarliestArrival = 2.0f / 3.0f;

}  // namespace

ActiveScreenBurst::ActiveScreenBurst(std::uint32_t burstId, const ScreenBurst& description,
                                     Vec2 initialTarget, Random& random)
    : id(burstId),
      desc(description),
      spriteCount(std::clamp(description.count, 0, kCapacity)),
      target(initialTarget) {
    const float duration = std::max(desc.duration, 0.0f);
    for (int i = 0; i < spriteCount; ++i) {
        Sprite& s = sprites[static_cast<std::size_t>(i)];
        const float angle = random.Range(0.0f, 2.0f * math::Pi);
        const float radius = desc.scatter * random.Range(0.3f, 1.0f);
        s.position = desc.start;
        s.scatterPoint = desc.start + Vec2{std::cos(angle), std::sin(angle)} * radius;
        // The last sprite lands exactly at the duration, so Done() matches it.
        s.arrivalTime = i + 1 == spriteCount ? duration : duration * random.Range(kEarliestArrival, 1.0f);
    }
}

void ActiveScreenBurst::Step(float dt, Vec2 currentTarget) {
    target = currentTarget;
    elapsed += dt;
    for (int i = 0; i < spriteCount; ++i) {
        Sprite& s = sprites[static_cast<std::size_t>(i)];
        if (s.arrived) continue;
        // This test comes before the divisions below: with a duration of 0 every arrival time is
        // 0, and it keeps them from dividing by zero.
        if (elapsed >= s.arrivalTime) {
            s.arrived = true;
            s.position = target;
            ++arrivedCount;
            continue;
        }
        const float scatterEnd = s.arrivalTime * kScatterShare;
        if (elapsed < scatterEnd) {
            s.position =
                Vec2::Lerp(desc.start, s.scatterPoint, Easing::Evaluate(Ease::OutQuad, elapsed / scatterEnd));
        } else {
            // An arrival time of 1.0 puts scatterEnd at 0.3, so an elapsed time of 0.65 gives t =
            // 0.5. Using the current target lets the path bend after a moving one.
            const float t = (elapsed - scatterEnd) / (s.arrivalTime - scatterEnd);
            s.position = Vec2::Lerp(s.scatterPoint, target, Easing::Evaluate(Ease::InQuad, t));
        }
    }
}

}  // namespace epoch

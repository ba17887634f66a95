#pragma once

#include <array>

#include "platform/math/Vec3.h"
#include "platform/render/Color.h"
#include "platform/render/ListSlot.h"
#include "platform/scene/Component.h"

namespace epoch {

// A streak behind a moving object (projectiles), as the recent world positions of
// the object, each with the game time it was recorded. The RenderWorld records the
// object's position late in each frame while `emitting`, once it has moved at least
// minVertexDistance from the last point, and drops points older than `time`. The
// renderer draws a ribbon from the oldest point through the newest to the object's
// current position, fading from the start to the end colour and width.
//
// Points live in a fixed ring inside the component: when it is full, the oldest
// point goes. A disabled trail records nothing; its points keep their times, so
// those that expired meanwhile go at its next step. Clear() drops every point (a
// pooled projectile reused elsewhere must not streak from its last position).
class Trail : public Component {
public:
    EPOCH_COMPONENT(Trail)

    static constexpr int kCapacity = 64;

    struct Point {
        Vec3 position;
        double time = 0;  // game time it was recorded
    };

    Trail() = default;
    Trail(const Trail&) = default;

    // Seconds a point lives.
    float time = 0.3f;
    float minVertexDistance = 0.1f;
    bool emitting = true;
    float startWidth = 0.2f;
    float endWidth = 0;
    Color startColor = Color::White();
    Color endColor = Color::White().WithAlpha(0);

    void Clear() { count = 0; }
    int PointCount() const { return count; }
    // Index 0 is the oldest point.
    const Point& GetPoint(int index) const;

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    friend class RenderWorld;

    // Drops expired points, then records the object's position if it is due.
    void Record(double now);

    std::array<Point, kCapacity> points{};
    int first = 0;
    int count = 0;
    ListSlot listSlot;
};

}  // namespace epoch

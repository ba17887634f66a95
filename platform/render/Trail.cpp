/*
 * Records an object's recent positions in a ring, where first marks the oldest point and count the
 * length, so dropping a point just moves those two.
 */
#include "platform/render/Trail.h"

#include "platform/render/RenderWorld.h"
#include "platform/scene/Engine.h"
#include "platform/scene/SceneObject.h"

namespace epoch {

const Trail::Point& Trail::GetPoint(int index) const {
    // With first at 62, index 3 is slot 1.
    return points[static_cast<std::size_t>((first + index) % kCapacity)];
}

void Trail::Record(double now) {
    // Points are in time order, so the first unexpired one ends the search.
    while (count > 0 && now - GetPoint(0).time >= time) {
        first = (first + 1) % kCapacity;
        --count;
    }
    if (!emitting) return;
    const Vec3 position = GetTransform().Position();
    if (count > 0 && Vec3::Distance(GetPoint(count - 1).position, position) < minVertexDistance) return;
    if (count == kCapacity) {
        first = (first + 1) % kCapacity;
        --count;
    }
    points[static_cast<std::size_t>((first + count) % kCapacity)] = {position, now};
    ++count;
}

void Trail::OnEnable() {
    RenderWorld::Of(GetEngine()).trails.Add(*this);
}

void Trail::OnDisable() {
    if (RenderWorld* world = GetEngine().Services().Get<RenderWorld>()) world->trails.Remove(*this);
}

}  // namespace epoch

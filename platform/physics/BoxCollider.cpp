/*
 * Turns a box's local size into a collision shape in world space.
 */
#include "platform/physics/BoxCollider.h"

#include <cmath>

namespace epoch {

BoxCollider::BoxCollider(const Vec3& localCentre, const Vec3& localSize, bool isTrigger)
    : Collider(localCentre, isTrigger), size(localSize) {}

void BoxCollider::SetSize(const Vec3& localSize) {
    size = localSize;
    SizeChanged();
}

CollisionShape BoxCollider::ShapeAt(const Mat4& localToWorld, const Quat& worldRotation) const {
    const Vec3 scale = AxisScale(localToWorld);
    // Half extents: a size of 2 at scale 3 gives 3. Through fabs a negative size gives the same
    // box as its positive.
    const Vec3 half{std::fabs(size.x) * 0.5f * scale.x, std::fabs(size.y) * 0.5f * scale.y,
                    std::fabs(size.z) * 0.5f * scale.z};
    return CollisionShape::Box(CentreAt(localToWorld), half, worldRotation);
}

}  // namespace epoch

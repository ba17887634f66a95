/*
 * Places a sphere in the world from a local centre and radius, and reports each later radius
 * change through SizeChanged.
 */
#include "platform/physics/SphereCollider.h"

#include <algorithm>
#include <cmath>

namespace epoch {

SphereCollider::SphereCollider(const Vec3& localCentre, float localRadius, bool isTrigger)
    : Collider(localCentre, isTrigger), radius(localRadius) {}

void SphereCollider::SetRadius(float localRadius) {
    radius = localRadius;
    SizeChanged();
}

CollisionShape SphereCollider::ShapeAt(const Mat4& localToWorld, const Quat& /*worldRotation*/) const {
    const Vec3 scale = AxisScale(localToWorld);
    const float largest = std::max(scale.x, std::max(scale.y, scale.z));
    // fabs keeps a negative radius usable: -0.5 with axis scales 1, 3, 2 gives 1.5.
    return CollisionShape::Sphere(CentreAt(localToWorld), std::fabs(radius) * largest);
}

}  // namespace epoch

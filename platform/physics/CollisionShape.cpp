#include "platform/physics/CollisionShape.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace epoch {

CollisionShape CollisionShape::Box(const Vec3& centre, const Vec3& halfExtents, const Quat& rotation) {
    CollisionShape shape;
    shape.kind = ShapeKind::Box;
    shape.centre = centre;
    shape.halfExtents = halfExtents;
    shape.rotation = rotation;
    return shape;
}

CollisionShape CollisionShape::Sphere(const Vec3& centre, float radius) {
    CollisionShape shape;
    shape.kind = ShapeKind::Sphere;
    shape.centre = centre;
    shape.radius = radius;
    return shape;
}

Aabb CollisionShape::WorldAabb() const {
    const Vec3 e = WorldHalfSize();
    return {centre - e, centre + e};
}

Vec3 CollisionShape::WorldHalfSize() const {
    Vec3 e{radius, radius, radius};
    if (kind == ShapeKind::Box) {
        e = halfExtents;
        if (!IsAxisAligned()) {
            // The extent along each world axis is the sum of the box axes' projections.
            Vec3 axes[3];
            Axes(axes);
            for (int k = 0; k < 3; ++k) {
                e[k] = std::fabs(axes[0][k]) * halfExtents.x + std::fabs(axes[1][k]) * halfExtents.y +
                       std::fabs(axes[2][k]) * halfExtents.z;
            }
        }
    }
    return e;
}

void CollisionShape::Axes(Vec3 (&axes)[3]) const {
    // The rotation matrix of a unit quaternion; cheaper than rotating three vectors one by one.
    const float x = rotation.x, y = rotation.y, z = rotation.z, w = rotation.w;
    axes[0] = {1 - 2 * (y * y + z * z), 2 * (x * y + w * z), 2 * (x * z - w * y)};
    axes[1] = {2 * (x * y - w * z), 1 - 2 * (x * x + z * z), 2 * (y * z + w * x)};
    axes[2] = {2 * (x * z + w * y), 2 * (y * z - w * x), 1 - 2 * (x * x + y * y)};
}

float CollisionShape::SmallestHalfSize() const {
    if (kind == ShapeKind::Sphere) return radius;
    return std::min(halfExtents.x, std::min(halfExtents.y, halfExtents.z));
}

CollisionShape CollisionShape::MovedTo(const Vec3& newCentre) const {
    CollisionShape moved = *this;
    moved.centre = newCentre;
    return moved;
}

bool CollisionShape::IsFinite() const {
    const float values[] = {centre.x,   centre.y,   centre.z,   halfExtents.x, halfExtents.y, halfExtents.z,
                            rotation.x, rotation.y, rotation.z, rotation.w,    radius};
    // 0 * v is 0 for every finite v and NaN for infinities and NaNs; the sum
    // needs no branch per value, and every shape of every step comes through here.
    float probe = 0.0f;
    for (float v : values) probe += 0.0f * v;
    return probe == 0.0f;
}

bool CollisionShape::SameSizeAndTurn(const CollisionShape& other) const {
    // Bit for bit, so that a shape that passes is one whose checked form is known to the bit.
    return kind == other.kind && std::memcmp(&halfExtents, &other.halfExtents, sizeof halfExtents) == 0 &&
           std::memcmp(&rotation, &other.rotation, sizeof rotation) == 0 &&
           std::memcmp(&radius, &other.radius, sizeof radius) == 0;
}

}  // namespace epoch

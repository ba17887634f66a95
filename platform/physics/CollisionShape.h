#pragma once

#include <cstdint>

#include "platform/math/Quat.h"
#include "platform/math/Vec3.h"
#include "platform/physics/Aabb.h"

namespace epoch {

enum class ShapeKind : std::uint8_t { Sphere, Box };

// A volume's shape in world space: an oriented box or a sphere. The caller
// converts the component's local centre and size with the owner's world
// placement each step; the physics code never sees the scene hierarchy.
struct CollisionShape {
    ShapeKind kind = ShapeKind::Sphere;
    Vec3 centre;
    Vec3 halfExtents;                  // box only
    Quat rotation = Quat::Identity();  // box only; a unit quaternion
    float radius = 0;                  // sphere only

    static CollisionShape Box(const Vec3& centre, const Vec3& halfExtents,
                              const Quat& rotation = Quat::Identity());
    static CollisionShape Sphere(const Vec3& centre, float radius);

    Aabb WorldAabb() const;
    // Half the size of WorldAabb() along each world axis: the box is the centre plus and minus it.
    Vec3 WorldHalfSize() const;
    // The box's local X, Y and Z axes in world space (the columns of its rotation matrix).
    void Axes(Vec3 (&axes)[3]) const;
    bool IsAxisAligned() const { return rotation == Quat::Identity(); }
    // The smallest half size: a move longer than a fraction of it may skip a thin target.
    float SmallestHalfSize() const;
    // The same shape moved so that its centre is at the given point.
    CollisionShape MovedTo(const Vec3& newCentre) const;
    bool IsFinite() const;
    // Whether the two have the same kind, size and rotation to the bit, whatever their centres.
    bool SameSizeAndTurn(const CollisionShape& other) const;

    constexpr bool operator==(const CollisionShape&) const = default;
};

}  // namespace epoch

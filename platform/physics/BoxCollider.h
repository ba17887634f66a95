#pragma once

#include "platform/physics/Collider.h"

namespace epoch {

// A box volume: centre and full size along the object's local axes, turned with
// the object. A size of (1, 1, 1) on an object of world scale (2, 1, 1) is two
// units wide in the world.
class BoxCollider : public Collider {
public:
    EPOCH_COMPONENT(BoxCollider)

    BoxCollider() = default;
    BoxCollider(const Vec3& localCentre, const Vec3& localSize, bool isTrigger = false);

    const Vec3& Size() const { return size; }
    void SetSize(const Vec3& localSize);

protected:
    CollisionShape ShapeAt(const Mat4& localToWorld, const Quat& worldRotation) const override;

private:
    Vec3 size = Vec3::One();
};

}  // namespace epoch

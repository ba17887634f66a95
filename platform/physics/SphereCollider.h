#pragma once

#include "platform/physics/Collider.h"

namespace epoch {

// A sphere volume: centre and radius in the object's local space. The radius
// grows with the largest axis of the object's world scale, so the sphere always
// encloses what it wraps.
class SphereCollider : public Collider {
public:
    EPOCH_COMPONENT(SphereCollider)

    SphereCollider() = default;
    SphereCollider(const Vec3& localCentre, float localRadius, bool isTrigger = false);

    float Radius() const { return radius; }
    void SetRadius(float localRadius);

protected:
    CollisionShape ShapeAt(const Mat4& localToWorld, const Quat& worldRotation) const override;

private:
    float radius = 0.5f;
};

}  // namespace epoch

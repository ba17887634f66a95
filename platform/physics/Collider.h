#pragma once

#include <cstdint>

#include "platform/math/Mat4.h"
#include "platform/math/Quat.h"
#include "platform/math/Vec3.h"
#include "platform/physics/CollisionShape.h"
#include "platform/scene/Component.h"

namespace epoch {

// Base of the volume components: a box or sphere placed in the object's local
// space, following the object's world placement (its world scale grows or
// shrinks it) and its layer. A trigger volume reports contacts with every volume
// whose layer meets its own; two solid volumes never report anything.
//
// While the component is enabled and its object effectively active, the volume
// takes part in the engine's PhysicsSystem (made on first use); disabling the
// component or deactivating the object takes it out at once, so no begin of the
// current physics step reaches or mentions it any more. Each begin is delivered
// to the OnContactBegin of the enabled components on this volume's own object
// (not its parent's), with the other volume in the Contact.
class Collider : public Component {
public:
    Collider() = default;
    // Copies the settings; the copy's volume is its own.
    Collider(const Collider& other);

    bool IsTrigger() const { return trigger; }
    // Switching between trigger and solid forgets the volume's contacts: one
    // still overlapping begins again at the next step.
    void SetTrigger(bool isTrigger);
    // The centre in the object's local space.
    const Vec3& Centre() const { return centre; }
    void SetCentre(const Vec3& localCentre);

    // The volume's shape in world space at the object's current placement.
    CollisionShape WorldShape() const;
    // The object was put where it is rather than moved there: the next physics
    // step places the volume without sweeping the way from its last place, so a
    // long jump meets nothing in between. The first step after the volume is
    // enabled does this by itself.
    void MarkTeleported();

protected:
    Collider(const Vec3& localCentre, bool isTrigger) : centre(localCentre), trigger(isTrigger) {}

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

    // The world shape for the given placement: localToWorld of the object and its world rotation.
    // Its centre is CentreAt(localToWorld); its size and turn depend on nothing but the matrix's
    // first three columns, the rotation and the component's own sizes (the physics system keeps
    // them while an object only moves).
    virtual CollisionShape ShapeAt(const Mat4& localToWorld, const Quat& worldRotation) const = 0;
    // The local centre in world space.
    Vec3 CentreAt(const Mat4& localToWorld) const { return localToWorld.MultiplyPoint(centre); }
    // Subclasses call this when one of their sizes changes, so the next step recomputes the shape.
    void SizeChanged();

    // The length of each local axis in world units: the world scale, sign dropped.
    static Vec3 AxisScale(const Mat4& localToWorld);

private:
    friend class PhysicsSystem;
    static constexpr std::uint32_t kNoVolume = 0xffffffffu;

    Vec3 centre;
    bool trigger = false;
    bool shapeChanged = false;         // read and cleared by the PhysicsSystem
    std::uint32_t volume = kNoVolume;  // the PhysicsSystem's record of this volume
};

}  // namespace epoch

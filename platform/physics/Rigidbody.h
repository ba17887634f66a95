#pragma once

#include <cstdint>

#include "platform/math/Vec3.h"
#include "platform/physics/Body.h"
#include "platform/scene/Component.h"
#include "platform/scene/Handle.h"

namespace epoch {

class Collider;

enum class ForceMode {
    // A push that changes the velocity by impulse / mass at once.
    Impulse,
};

// A physics body for its object. A dynamic body falls under gravity, takes
// impulses and comes to rest on the PhysicsSystem's ground; every physics step
// writes its object's world position, so the body keeps its course in the world
// when its object changes parent. A kinematic (held) body does nothing: its
// object is moved by whoever places it, like any object without a body. Bodies
// do not collide with one another; contacts come from the volumes alone.
//
// The ground stops the body where its lowest point touches it: the lowest point
// of the first volume component on the object, or the object's position when it
// has none. Bodies spin nothing: the rotation is the object's own business.
class Rigidbody : public Component {
public:
    EPOCH_COMPONENT(Rigidbody)

    // Dynamic, of mass 1, with gravity.
    Rigidbody() { body.mode = BodyMode::Dynamic; }
    // Copies the settings and the motion; the copy is simulated on its own.
    Rigidbody(const Rigidbody& other);

    bool IsKinematic() const { return body.mode == BodyMode::Kinematic; }
    // A body switched either way starts at rest where its object is.
    void SetKinematic(bool kinematic);
    float Mass() const { return body.mass; }
    // A mass that is not positive and finite is reported and the old one kept.
    void SetMass(float mass);
    bool UseGravity() const { return body.useGravity; }
    void SetUseGravity(bool useGravity) { body.useGravity = useGravity; }
    // In world units per second along the world axes.
    const Vec3& Velocity() const { return body.velocity; }
    void SetVelocity(const Vec3& velocity) { body.velocity = velocity; }
    // Along the world axes. A kinematic body ignores it.
    void AddForce(const Vec3& impulse, ForceMode mode = ForceMode::Impulse);
    // Whether the body lay on the ground after the last physics step.
    bool IsGrounded() const { return body.grounded; }

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    friend class PhysicsSystem;
    static constexpr std::uint32_t kNoSlot = 0xffffffffu;

    Body body;
    std::uint32_t slot = kNoSlot;  // the PhysicsSystem's list of bodies
    // The first volume component on the object, as the PhysicsSystem last found it. It stays
    // the first while it is alive and not being destroyed: components join at the end of the
    // list and one being destroyed never comes back. None found stays none until a component
    // is added (SceneObject::ComponentAdditions). A copy finds its own.
    ComponentHandle<Collider> groundVolume;
    std::uint32_t groundSearchedAt = 0;
    bool groundSearched = false;
    bool groundNone = false;
};

}  // namespace epoch

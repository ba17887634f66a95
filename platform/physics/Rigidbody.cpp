/*
 * Hands mode changes and impulses to the engine's body simulator, and lists the body for stepping
 * on enable until disable.
 */
#include "platform/physics/Rigidbody.h"

#include <cmath>
#include <string>

#include "platform/physics/PhysicsSystem.h"
#include "platform/scene/SceneObject.h"

namespace epoch {

// The slot is not copied: it indexes the original's own list entry, and AddBody skips a body that
// already has one.
Rigidbody::Rigidbody(const Rigidbody& other) : Component(other), body(other.body) {
    body.grounded = false;
}

void Rigidbody::SetKinematic(bool kinematic) {
    PhysicsSystem::Of(GetEngine())
        .Bodies()
        .SetMode(body, kinematic ? BodyMode::Kinematic : BodyMode::Dynamic);
}

void Rigidbody::SetMass(float mass) {
    // Negated so that NaN, which fails every comparison, is refused along with zero and negatives.
    if (!(mass > 0.0f) || !std::isfinite(mass)) {
        GetEngine().GetLog().Error("physics: mass " + std::to_string(mass) + " for the body of \"" +
                                   Object().Name() + "\" ignored; it keeps " + std::to_string(body.mass));
        return;
    }
    body.mass = mass;
}

void Rigidbody::AddForce(const Vec3& impulse, ForceMode mode) {
    switch (mode) {
        case ForceMode::Impulse:
            PhysicsSystem::Of(GetEngine()).Bodies().AddImpulse(body, impulse);
            break;
    }
}

void Rigidbody::OnEnable() {
    PhysicsSystem::Of(GetEngine()).AddBody(*this);
}

void Rigidbody::OnDisable() {
    // Looked up without Of, which would create a system just to leave it.
    if (PhysicsSystem* system = GetEngine().Services().Get<PhysicsSystem>()) system->RemoveBody(*this);
}

}  // namespace epoch

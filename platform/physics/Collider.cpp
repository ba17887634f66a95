/*
 * Passes a volume component's changes on to the engine's PhysicsSystem. Setters store the value
 * first and notify the system only once the collider has a volume, so it can be configured before
 * it is enabled. Enabling goes through Of, which makes the system on first use; the other calls
 * look it up and do nothing when there is none.
 */
#include "platform/physics/Collider.h"

#include "platform/physics/PhysicsSystem.h"
#include "platform/scene/SceneObject.h"

namespace epoch {

// The volume index and shapeChanged keep their defaults, so the copy does not share the original's
// record.
Collider::Collider(const Collider& other) : Component(other), centre(other.centre), trigger(other.trigger) {}

void Collider::SetTrigger(bool isTrigger) {
    if (trigger == isTrigger) return;
    trigger = isTrigger;
    if (volume == kNoVolume) return;
    // The contact core fixes a volume's kind when it is added, so the volume is made anew.
    if (PhysicsSystem* system = GetEngine().Services().Get<PhysicsSystem>()) system->RebuildVolume(*this);
}

void Collider::SetCentre(const Vec3& localCentre) {
    centre = localCentre;
    SizeChanged();
}

void Collider::SizeChanged() {
    shapeChanged = true;
    // The physics system visits only the volumes listed as changed.
    if (volume == kNoVolume) return;
    if (PhysicsSystem* system = GetEngine().Services().Get<PhysicsSystem>()) system->ListShapeChanged(*this);
}

CollisionShape Collider::WorldShape() const {
    const Transform& transform = GetTransform();
    return ShapeAt(transform.LocalToWorld(), transform.Rotation());
}

void Collider::MarkTeleported() {
    if (volume == kNoVolume) return;
    if (PhysicsSystem* system = GetEngine().Services().Get<PhysicsSystem>())
        system->MarkVolumeTeleported(*this);
}

void Collider::OnEnable() {
    PhysicsSystem::Of(GetEngine()).EnableVolume(*this);
}

void Collider::OnDisable() {
    if (PhysicsSystem* system = GetEngine().Services().Get<PhysicsSystem>()) system->DisableVolume(*this);
}

void Collider::OnDestroy() {
    if (PhysicsSystem* system = GetEngine().Services().Get<PhysicsSystem>()) system->RemoveVolume(*this);
}

// A column's length carries no sign: (0, -3, 0) gives 3, so a mirrored axis still scales
// positively.
Vec3 Collider::AxisScale(const Mat4& localToWorld) {
    return {localToWorld.Column(0).Length(), localToWorld.Column(1).Length(),
            localToWorld.Column(2).Length()};
}

}  // namespace epoch

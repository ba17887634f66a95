/*
 * Works out where a virtual camera wants the main camera, and keeps the camera listed with the
 * CameraSystem while enabled. ComputePlacement() reads the targets' current transforms on each
 * call and stores nothing in the camera. It settles the position first, because the look-at
 * direction is measured from it.
 */
#include "platform/camera/VirtualCamera.h"

#include "platform/camera/CameraSystem.h"
#include "platform/scene/Engine.h"
#include "platform/scene/SceneObject.h"

namespace epoch {

void VirtualCamera::SetPriority(int value) {
    if (value == priority) return;
    priority = value;
    // Only an object in a live world has a system to stamp it; an unlisted camera
    // is stamped when its enable step lists it.
    if (listSlot.Listed())
        if (CameraSystem* system = GetEngine().Services().Get<CameraSystem>()) system->Restamp(*this);
}

CameraPlacement VirtualCamera::ComputePlacement(float fallbackFieldOfView) const {
    const Transform& own = GetTransform();
    CameraPlacement placement;
    placement.fieldOfView = fieldOfView > 0 ? fieldOfView : fallbackFieldOfView;

    // A handle that yields no object falls through to the camera's own position, and sideTarget is
    // then ignored too.
    if (const SceneObject* target = follow.Get()) {
        const Transform& t = target->GetTransform();
        Vec3 offset = followSpace == FollowSpace::Target ? t.TransformDirection(followOffset) : followOffset;
        placement.position = t.Position() + offset;
        if (const SceneObject* side = sideTarget.Get(); side && sideFollow > 0) {
            // Takes the part of the side target's offset that lies along the follow target's x
            // axis. An offset of 3 across with sideFollow 0.5 moves the camera 1.5 that way;
            // distance along the other two axes has no effect.
            const Vec3 across = t.TransformDirection(Vec3::Right());
            const float lateral = Vec3::Dot(side->GetTransform().Position() - t.Position(), across);
            placement.position += across * (lateral * sideFollow);
        }
    } else {
        placement.position = own.Position();
    }

    if (const SceneObject* target = lookAt.Get()) {
        const Transform& t = target->GetTransform();
        const Vec3 offset =
            lookAtSpace == FollowSpace::Target ? t.TransformDirection(lookAtOffset) : lookAtOffset;
        Vec3 toTarget = t.Position() + offset - placement.position;
        // Standing on the target gives no direction: keep the camera's own rotation.
        placement.rotation = toTarget.SqrLength() > 1e-10f ? Quat::LookRotation(toTarget) : own.Rotation();
    } else {
        placement.rotation = own.Rotation();
    }
    return placement;
}

void VirtualCamera::OnEnable() {
    CameraSystem::Of(GetEngine()).AddVirtualCamera(*this);
}

void VirtualCamera::OnDisable() {
    // Uses Get() rather than Of(), so a missing system is simply skipped.
    if (CameraSystem* system = GetEngine().Services().Get<CameraSystem>()) system->RemoveVirtualCamera(*this);
}

}  // namespace epoch

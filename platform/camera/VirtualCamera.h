#pragma once

#include <cstdint>

#include "platform/camera/CameraPlacement.h"
#include "platform/math/Vec3.h"
#include "platform/render/ListSlot.h"
#include "platform/scene/Component.h"
#include "platform/scene/Handle.h"

namespace epoch {

// In which axes a virtual camera's follow offset is given.
enum class FollowSpace : std::uint8_t {
    // The follow target's axes (its rotation, not its scale): the camera stays behind a turning target.
    Target,
    // World axes: the camera keeps its side whatever the target faces.
    World,
};

// A view the main camera can take: where to stand (the follow target plus an offset,
// or this object's own placement) and what to look at (the look-at target plus an
// offset, or along this object's rotation). Of the enabled virtual cameras on active
// objects, the one with the highest priority is live; the CameraSystem moves the main
// camera to it, blending from where the main camera was.
class VirtualCamera : public Component {
public:
    EPOCH_COMPONENT(VirtualCamera)

    VirtualCamera() = default;
    explicit VirtualCamera(int initialPriority) : priority(initialPriority) {}
    VirtualCamera(const VirtualCamera&) = default;

    int Priority() const { return priority; }
    // A change of value counts as the camera's most recent raise: among cameras of
    // equal priority the one changed (or enabled) last is live. Setting the same
    // value again changes nothing.
    void SetPriority(int value);

    // No follow target: the camera stands at its own object's world position.
    ObjectHandle follow;
    Vec3 followOffset;
    FollowSpace followSpace = FollowSpace::Target;
    // No look-at target: the camera takes its own object's world rotation.
    ObjectHandle lookAt;
    // Added to the look-at target's world position, in lookAtSpace's axes.
    Vec3 lookAtOffset;
    // World by default; Target turns the point looked at with the look-at target, so
    // a camera behind a target on a curve keeps looking down its way, not down world z.
    FollowSpace lookAtSpace = FollowSpace::World;
    // Above 0, the camera stands this share of sideTarget's sideways offset from the
    // follow target across (the follow target's own x axis), still looking at its
    // look-at point: a player steered to the road's edge keeps its hands in view
    // while the road ahead stays centred.
    ObjectHandle sideTarget;
    float sideFollow = 0;
    // Above 0, the main camera takes this field of view while this camera is live;
    // otherwise it keeps its own.
    float fieldOfView = 0;

    // The placement this camera asks for now; fallbackFieldOfView when it sets none.
    CameraPlacement ComputePlacement(float fallbackFieldOfView) const;

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    friend class CameraSystem;

    int priority = 10;
    ListSlot listSlot;
    std::uint64_t raiseOrder = 0;  // stamped by the system at enable and at each priority change
};

}  // namespace epoch

#pragma once

#include "platform/math/MathUtil.h"
#include "platform/math/Quat.h"
#include "platform/math/Vec3.h"

namespace epoch {

// Where a camera stands, where it looks and how wide it sees: what a virtual
// camera asks for and what a blend mixes.
struct CameraPlacement {
    Vec3 position;
    Quat rotation;
    float fieldOfView = 60;

    // Position and field of view linearly, rotation along the shortest arc.
    static CameraPlacement Lerp(const CameraPlacement& from, const CameraPlacement& to, float t) {
        return {Vec3::Lerp(from.position, to.position, t), Quat::Slerp(from.rotation, to.rotation, t),
                math::Lerp(from.fieldOfView, to.fieldOfView, t)};
    }
};

}  // namespace epoch

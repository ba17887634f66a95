#pragma once

#include <cstdint>

#include "platform/physics/CollisionShape.h"

namespace epoch {

// What a trigger volume or solid shape brings to a ContactWorld when it is added.
struct VolumeDesc {
    CollisionShape shape;
    bool isTrigger = false;
    bool enabled = true;
    int layer = 0;  // 0..31, see ContactWorld::SetLayerCollision
    // The caller's own handle (the lead maps it to a scene object and component); passed back in contacts.
    std::uint64_t userData = 0;
};

}  // namespace epoch

#pragma once

#include <cstdint>

#include "platform/physics/VolumeId.h"

namespace epoch {

// Two volumes whose contact began or ended in a step. a is the volume with the
// smaller slot index. The user values are copied at the step, so they stay
// readable after a volume has been removed.
struct ContactPair {
    VolumeId a;
    VolumeId b;
    std::uint64_t userDataA = 0;
    std::uint64_t userDataB = 0;
};

}  // namespace epoch

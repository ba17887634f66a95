#pragma once

#include <algorithm>

#include "platform/math/Vec3.h"

namespace epoch {

// An axis-aligned box in world space, the currency of the broadphase. Boxes
// that only touch count as overlapping, so that a contact is never lost to a
// rounding step between two exactly adjacent volumes.
struct Aabb {
    Vec3 min;
    Vec3 max;

    constexpr bool Overlaps(const Aabb& o) const {
        return min.x <= o.max.x && o.min.x <= max.x && min.y <= o.max.y && o.min.y <= max.y &&
               min.z <= o.max.z && o.min.z <= max.z;
    }

    static Aabb Union(const Aabb& a, const Aabb& b) {
        return {{std::min(a.min.x, b.min.x), std::min(a.min.y, b.min.y), std::min(a.min.z, b.min.z)},
                {std::max(a.max.x, b.max.x), std::max(a.max.y, b.max.y), std::max(a.max.z, b.max.z)}};
    }

    constexpr bool operator==(const Aabb&) const = default;
};

}  // namespace epoch

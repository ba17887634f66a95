#pragma once

#include <cstdint>

namespace epoch {

// Two broadphase keys whose boxes overlap, the smaller key first.
struct BroadphasePair {
    std::uint32_t first = 0;
    std::uint32_t second = 0;

    constexpr bool operator==(const BroadphasePair&) const = default;
};

}  // namespace epoch

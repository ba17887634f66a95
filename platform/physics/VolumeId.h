#pragma once

#include <cstdint>

namespace epoch {

// Identifies one volume of a ContactWorld for its whole life: a slot index
// plus the slot's generation at creation. A removed volume's slot gets a new
// generation, so an old VolumeId never names the volume that later reuses the
// slot. Generation 0 is never used: a default VolumeId names nothing.
struct VolumeId {
    std::uint32_t index = 0;
    std::uint32_t generation = 0;

    constexpr bool IsNone() const { return generation == 0; }
    constexpr bool operator==(const VolumeId&) const = default;
};

}  // namespace epoch

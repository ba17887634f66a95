#pragma once

#include <cstdint>

namespace epoch {

// Names one started tween: a pool slot plus the slot's generation at the start. The
// generation moves on when the tween ends, so a kept handle of a finished or stopped
// tween reads as not running and never reaches a later tween that reuses the slot.
// A default handle (generation 0) names nothing.
struct TweenHandle {
    std::uint32_t index = 0;
    std::uint32_t generation = 0;

    constexpr bool IsValid() const { return generation != 0; }
    constexpr bool operator==(const TweenHandle&) const = default;
};

}  // namespace epoch

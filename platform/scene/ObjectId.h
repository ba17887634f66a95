#pragma once

#include <cstdint>
#include <functional>

namespace epoch {

// Identifies one scene object for its whole life: a slot index plus the slot's
// generation at creation. A destroyed object's slot gets a new generation, so an
// old ObjectId can never name the object that later reuses the slot.
// Generation 0 is never used: a default ObjectId names nothing.
struct ObjectId {
    std::uint32_t index = 0;
    std::uint32_t generation = 0;

    constexpr bool IsNone() const { return generation == 0; }
    constexpr bool operator==(const ObjectId&) const = default;
};

}  // namespace epoch

template <>
struct std::hash<epoch::ObjectId> {
    std::size_t operator()(const epoch::ObjectId& id) const noexcept {
        return std::hash<std::uint64_t>{}((std::uint64_t{id.generation} << 32) | id.index);
    }
};

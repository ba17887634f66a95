#pragma once

#include <cstdint>

#include "platform/scene/Handle.h"
#include "platform/tween/TweenLiveness.h"

namespace epoch {

class Component;

// Answers whether a tween's target or owner still exists, from the handle tables.
// Objects are named by their ObjectId; a component owner by ComponentOwnerId, which
// marks the id as a component's so one query serves both tables. The world ends the
// tweens of every object and component it frees, so running tweens need no check.
class HandleLiveness final : public TweenLiveness {
public:
    static constexpr std::uint32_t kComponentBit = 0x80000000u;

    explicit HandleLiveness(const HandleSpace& handleSpace) : space(handleSpace) {}

    bool IsAlive(ObjectId id) const override {
        if (id.generation & kComponentBit)
            return space.components.Get({id.index, id.generation & ~kComponentBit}) != nullptr;
        return space.objects.Get(id) != nullptr;
    }

    bool ReportsEnds() const override { return true; }

    static ObjectId ComponentOwnerId(ObjectId componentId) {
        return {componentId.index, componentId.generation | kComponentBit};
    }

private:
    const HandleSpace& space;
};

}  // namespace epoch

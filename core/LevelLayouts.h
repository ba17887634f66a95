#pragma once

#include <cstddef>

#include "platform/scene/Handle.h"

namespace epoch {

// Where the level manager takes its layouts from when they are built on demand: the
// content library builds a layout the first time it is played, so a start builds only
// the levels that are played, not every layout the game ships.
class LevelLayouts {
public:
    virtual ~LevelLayouts() = default;

    // How many layouts the play order holds.
    virtual std::size_t LevelCount() const = 0;
    // The layout template at a play index, built on first use; empty when its file is
    // broken (its problems are logged when it is built).
    virtual ObjectHandle Level(std::size_t index) = 0;
    // The tutorial's layout, built on first use; empty when there is none or it is broken.
    virtual ObjectHandle Tutorial() = 0;
};

}  // namespace epoch

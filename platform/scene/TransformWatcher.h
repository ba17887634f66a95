#pragma once

#include <cstdint>

namespace epoch {

// Hears, through the world, when a watched transform's world placement goes stale
// or its object's layer changes: a system that mirrors placements (the physics
// volumes) then revisits only what changed instead of every object each frame. The
// key is the watcher's own, set on the transform with Transform::SetWatchKey; one
// watcher per world.
class TransformWatcher {
public:
    virtual void TransformChanged(std::uint32_t key) = 0;

protected:
    ~TransformWatcher() = default;
};

}  // namespace epoch

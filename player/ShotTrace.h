#pragma once

#include <cstdint>

namespace epoch {

// A listener for every shot fired, installed as an engine service by the session
// tracer (--trace shots). The shot cycle looks it up once per shot.
class ShotTrace {
public:
    virtual ~ShotTrace() = default;
    // frame: the engine's frame count; projectileId: the projectile object's id (0 when none left).
    virtual void Shot(long long frame, std::int32_t weaponLevel, float headValue,
                      std::uint64_t projectileId) = 0;
};

}  // namespace epoch

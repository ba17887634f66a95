#pragma once

namespace epoch {

// What a layer gate needs of a projectile it takes over: a way to end it and hand it
// back to its pool. The projectile component implements it; a projectile without it
// is simply deactivated.
class LayerGateProjectile {
public:
    virtual ~LayerGateProjectile() = default;
    virtual void DestroyThrowable() = 0;
};

}  // namespace epoch

#pragma once

#include <cstdint>

#include "platform/scene/Component.h"
#include "platform/scene/Handle.h"

namespace epoch {

class AgeController;
class Throwable;
class ThrowablePoolManager;

// Launches projectiles from its own position along its forward axis, taking them
// from the pool manager on the same object.
class Shooter : public Component {
public:
    EPOCH_COMPONENT(Shooter)

    // Nothing authored: its references are resolved at creation.
    template <class V>
    void VisitFields(V&) {}

    ComponentHandle<ThrowablePoolManager> throwablePool;
    std::int32_t CurAge = 0;

    // Returns the projectile launched (null when the pool has no template).
    Throwable* Shoot(float power, float range, float projectileSpeed);
    void UpdateCurrentAge();

protected:
    void OnStart() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    ComponentHandle<AgeController> _ageController;
};

}  // namespace epoch

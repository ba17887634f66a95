#pragma once

#include "platform/scene/Component.h"
#include "platform/scene/Handle.h"

namespace epoch {

class GunController;
class Shooter;
class SwitchBulletController;

// The shot cycle: each release point of the shot animation fires one projectile
// with the power of the rack's head slot, plays "Shoot", turns the rack one step
// and orders the next shot animation a quarter of a second later. It also keeps
// the gun's "firerate" parameter up to date. References left empty are taken at
// creation: the gun on this object, the shooter and the rack anywhere below the
// player (the root of this object's tree).
class ShotController : public Component {
public:
    EPOCH_COMPONENT(ShotController)

    // Nothing authored: its references are resolved at creation.
    template <class V>
    void VisitFields(V&) {}

    static constexpr float kShotOrderDelay = 0.25f;

    ComponentHandle<Shooter> shooter;
    float currentDamage = 0;
    ComponentHandle<SwitchBulletController> _switchBulletController;
    ComponentHandle<GunController> _gunController;
    float fireRate = 0;

    void Shot();
    void ShotOrder();
    void FireRateUpgraded();

protected:
    void OnCreate() override;
    void OnStart() override;
    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace epoch

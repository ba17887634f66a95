#pragma once

#include <cstdint>
#include <vector>

#include "platform/scene/Component.h"
#include "platform/scene/Handle.h"

namespace epoch {

class AgeController;
class BulletSwitch;
class ShotController;

// The bullet rack: a ring of slots whose head slot gives each shot its power. The
// shop's bullet-power purchases raise one slot at a time, every age adds to all of
// them, and a bullet pickup the rack runs through replaces the weakest slot when
// its count is higher. Left empty, switchHolders is filled at creation with the
// slots below the rack in hierarchy order.
class SwitchBulletController : public Component {
public:
    EPOCH_COMPONENT(SwitchBulletController)

    // Nothing authored: its references are resolved at creation.
    template <class V>
    void VisitFields(V&) {}

    ComponentHandle<ShotController> _shotController;
    std::vector<float> AllDamages;
    std::vector<ComponentHandle<BulletSwitch>> switchHolders;
    std::int32_t upgradedBulletIndex = 0;
    std::int32_t upgradeBulletMultiplier = 1;

    // The power of the next shot: the value of the slot on the head node, 0 when none is.
    float GetHeadOfQueue() const;
    void SetValues();
    void Upgrade(std::int32_t level, float newLevel);
    // The index of the weakest slot (the lowest among equals) when it is below value; -1 otherwise.
    std::int32_t BiggerThan(std::int32_t value) const;
    void InitiliazeBulletsPower();
    void BulletPowerRuntimeIncrease();
    void OnBulletsUpgraded(std::int32_t upgradeLevel);

protected:
    void OnCreate() override;
    void OnStart() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnContactBegin(const Contact& contact) override;

private:
    std::int32_t Age() const;
    BulletSwitch* Slot(std::size_t index) const;

    ComponentHandle<AgeController> _ageController;
};

}  // namespace epoch

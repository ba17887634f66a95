#include "core/PlayerData.h"

#include "core/UpgradeVariable.h"
#include "platform/base/Log.h"

namespace epoch {

PlayerData::PlayerData(const std::vector<UpgradeVariable>& upgradeDefinitions)
    : RangeGame(25),
      level(1),
      soundEnabled(true),
      vibrationEnabled(true),
      firerate(1),
      upgradeBulletMultiplier(1) {
    for (const UpgradeVariable& definition : upgradeDefinitions) upgrades.emplace_back(definition.UpgradeName, 1);
}

void PlayerData::IncrementUpgradeLevel(std::string_view upgradeName) {
    for (SimpleUpgrade& upgrade : upgrades)
        if (upgrade.name == upgradeName) {
            ++upgrade.level;
            return;
        }
}

std::int32_t PlayerData::GetUpgradeLevel(std::string_view upgradeName, Log& log) const {
    for (const SimpleUpgrade& upgrade : upgrades)
        if (upgrade.name == upgradeName) return upgrade.level;
    log.Error("No such upgrade found");
    return 0;
}

void PlayerData::ReconcileUpgrades(const std::vector<UpgradeVariable>& upgradeDefinitions) {
    for (const UpgradeVariable& definition : upgradeDefinitions) {
        bool present = false;
        for (const SimpleUpgrade& upgrade : upgrades)
            if (upgrade.name == definition.UpgradeName) present = true;
        if (!present) upgrades.emplace_back(definition.UpgradeName, 1);
    }
}

}  // namespace epoch

/*
 * Keeps the player record's upgrade levels and brings a record back into legal ranges. Upgrades
 * are matched to their definitions by name, not by position. Reconciling adds missing entries,
 * while RepairRanges corrects only the entries already there, logs each correction and returns how
 * many it made.
 */
#include "core/PlayerData.h"

#include "core/UpgradeVariable.h"
#include "platform/base/Log.h"

#include <cmath>
#include <limits>

namespace epoch {

// Upgrades start at level 1, the lowest level RepairRanges accepts.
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
            // Holds at the int32 maximum, since signed overflow is undefined. A name without an
            // entry changes nothing.
            if (upgrade.level < std::numeric_limits<std::int32_t>::max()) ++upgrade.level;
            return;
        }
}

std::int32_t PlayerData::GetUpgradeLevel(std::string_view upgradeName, Log& log) const {
    for (const SimpleUpgrade& upgrade : upgrades)
        if (upgrade.name == upgradeName) return upgrade.level;
    log.Error("No such upgrade found");
    // 0 stands apart from real levels, which start at 1.
    return 0;
}

// Existing entries keep their level and place, even those without a definition; new ones go to the
// end.
void PlayerData::ReconcileUpgrades(const std::vector<UpgradeVariable>& upgradeDefinitions) {
    for (const UpgradeVariable& definition : upgradeDefinitions) {
        bool present = false;
        for (const SimpleUpgrade& upgrade : upgrades)
            if (upgrade.name == definition.UpgradeName) present = true;
        if (!present) upgrades.emplace_back(definition.UpgradeName, 1);
    }
}

namespace {

// Returns 1 when the value was replaced and 0 otherwise, so the caller can add up the results. The
// fallback must itself lie in the range.
std::size_t RepairInteger(std::int32_t& value, std::int32_t lowest, std::int32_t highest,
                          std::int32_t fallback, const std::string& field, Log& log) {
    if (value >= lowest && value <= highest) return 0;
    log.Error("PlayerData: \"" + field + "\" " + std::to_string(value) + " is out of range (" +
              std::to_string(lowest) + " to " + std::to_string(highest) + "); using " +
              std::to_string(fallback));
    value = fallback;
    return 1;
}

std::size_t RepairMoney(float& value, const char* field, Log& log) {
    // Catches NaN and the infinities only; a negative amount passes unchanged.
    if (std::isfinite(value)) return 0;
    log.Error(std::string("PlayerData: \"") + field + "\" is not a finite number; using 0");
    value = 0;
    return 1;
}

}  // namespace

std::size_t PlayerData::RepairRanges(const std::vector<UpgradeVariable>& upgradeDefinitions, Log& log) {
    std::size_t repairs = 0;
    repairs += RepairInteger(level, 1, kMaxLevel, level < 1 ? 1 : kMaxLevel, "level", log);
    repairs += RepairInteger(ActiveGunLevel, 0, kMaxUpgradeLevel, 0, "ActiveGunLevel", log);
    repairs += RepairInteger(upgradeBulletIndex, 0, kMaxUpgradeLevel, 0, "upgradeBulletIndex", log);
    repairs += RepairMoney(totalCollectable, "totalCollectable", log);
    repairs += RepairMoney(sessionCollectable, "sessionCollectable", log);
    for (std::size_t i = 0; i < upgrades.size(); ++i) {
        SimpleUpgrade& upgrade = upgrades[i];
        // The general limit applies when no definition matches or its maximum is not positive.
        std::int32_t highest = kMaxUpgradeLevel;
        for (const UpgradeVariable& definition : upgradeDefinitions)
            if (definition.UpgradeName == upgrade.name && definition.UpgradeMaxLevel > 0)
                highest = definition.UpgradeMaxLevel;
        // Moves to the nearer bound: with a highest level of 10, -3 becomes 1 and 14 becomes 10,
        // so an excessive level does not cost the player the whole upgrade.
        const std::int32_t fallback = upgrade.level < 1 ? 1 : highest;
        repairs += RepairInteger(upgrade.level, 1, highest, fallback,
                                 "upgrades[" + std::to_string(i) + "].level", log);
    }
    return repairs;
}

}  // namespace epoch

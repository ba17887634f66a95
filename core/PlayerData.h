#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace epoch {

class Log;
class UpgradeVariable;

// The player's whole progress: money, level, starting age, weapon bases, the level
// of every shop upgrade and the settings. Stored under "PlayerData" with every
// field by name; every change is followed by a save of the whole record.
class PlayerData {
public:
    // The level of one shop upgrade; starts at 1, each purchase adds 1.
    class SimpleUpgrade {
    public:
        SimpleUpgrade() = default;
        SimpleUpgrade(std::string upgradeName, std::int32_t upgradeLevel)
            : name(std::move(upgradeName)), level(upgradeLevel) {}

        std::string name;
        std::int32_t level = 0;

        template <class V>
        void VisitFields(V& v) {
            v.Field("name", name);
            v.Field("level", level);
        }
        template <class V>
        void VisitFields(V& v) const {
            v.Field("name", name);
            v.Field("level", level);
        }
    };

    // Every field zero, false or empty: what a stored record is read into.
    PlayerData() = default;
    // The defaults of a fresh install, with one upgrade entry per definition at level 1.
    explicit PlayerData(const std::vector<UpgradeVariable>& upgradeDefinitions);

    void IncrementUpgradeLevel(std::string_view upgradeName);
    // The level of the named upgrade; logs "No such upgrade found" and returns 0 when absent.
    std::int32_t GetUpgradeLevel(std::string_view upgradeName, Log& log) const;
    float GetSessionAndTotalCollectable() const { return sessionCollectable + totalCollectable; }

    // Appends, at level 1 and in definition order, every defined upgrade the list lacks
    // (a record saved before an upgrade existed). Existing entries stay.
    void ReconcileUpgrades(const std::vector<UpgradeVariable>& upgradeDefinitions);

    // Highest level number a record may hold; far past anything played, far below
    // the 32-bit limit, so that level arithmetic never overflows.
    static constexpr std::int32_t kMaxLevel = 1'000'000;
    // Highest upgrade level for an upgrade whose definition names no maximum.
    static constexpr std::int32_t kMaxUpgradeLevel = 100'000;

    // Puts every stored integer the game computes with back in its range (level 1
    // to kMaxLevel, weapon levels from 0 to kMaxUpgradeLevel, upgrade levels 1 to their
    // definition's maximum) and money that is not a finite number back to 0. The
    // age is left to AgeController, which keeps it within the age tables.
    // Logs each repair and returns how many there were: the caller keeps the
    // record as found before saving the repaired one.
    std::size_t RepairRanges(const std::vector<UpgradeVariable>& upgradeDefinitions, Log& log);
    // The next level, held at kMaxLevel.
    void IncrementLevel() {
        if (level < kMaxLevel) ++level;
    }

    float totalCollectable = 0;
    float sessionCollectable = 0;
    float highestScore = 0;
    float highScoreZPosition = 0;
    float RangeGame = 0;
    std::int32_t level = 0;
    std::int32_t ActiveGunLevel = 0;
    bool tutorialPlayed = false;
    bool soundEnabled = false;
    bool vibrationEnabled = false;
    float firerate = 0;
    std::int32_t upgradeBulletMultiplier = 0;
    std::int32_t upgradeBulletIndex = 0;
    float sliderValue = 0;
    std::int32_t currentAgeIndex = 0;
    std::vector<SimpleUpgrade> upgrades;
    std::vector<std::string> ownedItems;
    std::vector<std::string> shownItems;

    template <class V>
    void VisitFields(V& v) {
        VisitAll(*this, v);
    }
    template <class V>
    void VisitFields(V& v) const {
        VisitAll(*this, v);
    }

private:
    template <class Self, class V>
    static void VisitAll(Self& self, V& v) {
        v.Field("totalCollectable", self.totalCollectable);
        v.Field("sessionCollectable", self.sessionCollectable);
        v.Field("highestScore", self.highestScore);
        v.Field("highScoreZPosition", self.highScoreZPosition);
        v.Field("RangeGame", self.RangeGame);
        v.Field("level", self.level);
        v.Field("ActiveGunLevel", self.ActiveGunLevel);
        v.Field("tutorialPlayed", self.tutorialPlayed);
        v.Field("soundEnabled", self.soundEnabled);
        v.Field("vibrationEnabled", self.vibrationEnabled);
        v.Field("firerate", self.firerate);
        v.Field("upgradeBulletMultiplier", self.upgradeBulletMultiplier);
        v.Field("upgradeBulletIndex", self.upgradeBulletIndex);
        v.Field("sliderValue", self.sliderValue);
        v.Field("currentAgeIndex", self.currentAgeIndex);
        v.Field("upgrades", self.upgrades);
        v.Field("ownedItems", self.ownedItems);
        v.Field("shownItems", self.shownItems);
    }
};

}  // namespace epoch

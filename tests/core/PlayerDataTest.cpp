/*
 * Pins down the player record's defaults, its upgrade levels and its stored form, and the rule
 * that turns an upgrade level into a value. Records are built from the list that Definitions
 * returns, whose order carries over to their `upgrades`. No engine is needed: tests that check
 * error lines connect a Log to a capturing sink themselves. The last two tests use UpgradeVariable
 * on its own.
 */
#include <gtest/gtest.h>

#include "core/PlayerData.h"
#include "core/UpgradeVariable.h"
#include "platform/base/Log.h"
#include "platform/store/MemorySaveStore.h"
#include "platform/store/RecordJson.h"

namespace epoch {
namespace {

// The order matters to the callers: the stored-record test expects "Income" at index 2, and
// reconciling appends missing names in this order.
std::vector<UpgradeVariable> Definitions() {
    std::vector<UpgradeVariable> list(3);
    list[0].UpgradeName = "FireRate";
    list[1].UpgradeName = "RangeGame";
    list[2].UpgradeName = "Income";
    return list;
}

TEST(PlayerDataTest, FreshInstallDefaults) {
    PlayerData record(Definitions());
    EXPECT_EQ(record.level, 1);
    EXPECT_FLOAT_EQ(record.RangeGame, 25);
    EXPECT_FLOAT_EQ(record.firerate, 1);
    EXPECT_TRUE(record.soundEnabled);
    EXPECT_TRUE(record.vibrationEnabled);
    EXPECT_FALSE(record.tutorialPlayed);
    EXPECT_EQ(record.upgradeBulletMultiplier, 1);
    ASSERT_EQ(record.upgrades.size(), 3u);
    for (const auto& u : record.upgrades) EXPECT_EQ(u.level, 1);
    // The default constructor gives a blank record at level 0, unlike the one taking definitions,
    // which starts at level 1. That makes it a suitable target for Load, as loaded values cannot
    // be mistaken for fresh-install defaults.
    PlayerData empty;
    EXPECT_EQ(empty.level, 0);
    EXPECT_TRUE(empty.upgrades.empty());
}

TEST(PlayerDataTest, UpgradeLevelsByExactName) {
    Log log;
    CapturingLogSink sink;
    log.SetSink(&sink);
    PlayerData record(Definitions());
    record.IncrementUpgradeLevel("FireRate");
    record.IncrementUpgradeLevel("firerate");  // case matters: nothing
    // The level starts at 1 and the exact name raises it to 2. If case were ignored, the second
    // call would have made it 3.
    EXPECT_EQ(record.GetUpgradeLevel("FireRate", log), 2);
    // An unknown name gives 0, which is below the starting level of 1, and logs an error.
    EXPECT_EQ(record.GetUpgradeLevel("Missing", log), 0);
    EXPECT_TRUE(sink.ContainsError("No such upgrade found"));
    record.sessionCollectable = 4;
    record.totalCollectable = 6;
    EXPECT_FLOAT_EQ(record.GetSessionAndTotalCollectable(), 10);
}

TEST(PlayerDataTest, StoredRecordKeepsAllEighteenFieldsByName) {
    Log log;
    MemorySaveStore store(log);
    PlayerData record(Definitions());
    record.highestScore = 3.5f;
    record.ownedItems = {"hat"};
    record.shownItems = {"cape", "boots"};
    record.currentAgeIndex = 2;
    ASSERT_TRUE(store.Save("PlayerData", record));
    auto json = RecordJson::ToJson(record);
    // These are the keys under which the fields are stored, so renaming a field changes the saved
    // form. The size check catches an added field, the loop a renamed or dropped one.
    const char* names[] = {"totalCollectable", "sessionCollectable", "highestScore", "highScoreZPosition",
                           "RangeGame", "level", "ActiveGunLevel", "tutorialPlayed", "soundEnabled",
                           "vibrationEnabled", "firerate", "upgradeBulletMultiplier", "upgradeBulletIndex",
                           "sliderValue", "currentAgeIndex", "upgrades", "ownedItems", "shownItems"};
    EXPECT_EQ(json.size(), 18u);
    for (const char* name : names) EXPECT_TRUE(json.contains(name)) << name;
    // Reads back a list, a nested upgrade name and a float, so each of these kinds is shown to
    // survive the round trip.
    PlayerData back;
    ASSERT_TRUE(store.Load("PlayerData", back));
    EXPECT_EQ(back.shownItems, record.shownItems);
    EXPECT_EQ(back.upgrades[2].name, "Income");
    EXPECT_FLOAT_EQ(back.highestScore, 3.5f);
}

TEST(PlayerDataTest, ReconcileAppendsMissingUpgradesAndKeepsOthers) {
    PlayerData record;
    // "Income" keeps its level 4 and "Retired" stays although no definition names it. "FireRate"
    // and "RangeGame" are then appended at level 1, which makes four entries.
    record.upgrades = {{"Income", 4}, {"Retired", 2}};
    record.ReconcileUpgrades(Definitions());
    ASSERT_EQ(record.upgrades.size(), 4u);
    EXPECT_EQ(record.upgrades[0].name, "Income");
    EXPECT_EQ(record.upgrades[0].level, 4);
    EXPECT_EQ(record.upgrades[1].name, "Retired");
    EXPECT_EQ(record.upgrades[2].name, "FireRate");
    EXPECT_EQ(record.upgrades[2].level, 1);
    EXPECT_EQ(record.upgrades[3].name, "RangeGame");
}

TEST(UpgradeVariableTest, ValueRuleTable) {
    Log log;
    CapturingLogSink sink;
    log.SetSink(&sink);
    struct Case {
        std::vector<float> values;
        float increase;
        int level;
        float expected;
        bool logs;
    };
    // Levels count from 1. Past the end of the list, the last step repeats: 2.25 + 2 * (2.25 -
    // 1.5) = 3.75 at level 5. An empty list multiplies the increase by the level, 0.5 * 4 = 2. A
    // single entry has no step to repeat, so level 3 gives 7 with an error, and levels below 1
    // give the first entry with an error.
    const Case cases[] = {
        {{1, 1.5f, 2.25f}, 0, 3, 2.25f, false}, {{1, 1.5f, 2.25f}, 0, 5, 3.75f, false},
        {{}, 0.5f, 4, 2, false},                {{}, 0.5f, 0, 0, false},
        {{1, 2}, 0, 2, 2, false},               {{1, 2}, 0, 3, 3, false},
        {{7}, 0, 1, 7, false},                  {{7}, 0, 3, 7, true},
        {{1, 2}, 0, 0, 1, true},                {{1, 2}, 0, -2, 1, true},
    };
    for (const Case& c : cases) {
        // Cleared for each row, so an error from an earlier row cannot count for this one.
        sink.Clear();
        UpgradeVariable u;
        u.UpgradeName = "X";
        u.upgradeValues = c.values;
        u.upgradeValueIncrease = c.increase;
        EXPECT_FLOAT_EQ(u.GetCurrentValue(c.level, log), c.expected) << "level " << c.level;
        EXPECT_EQ(sink.CountErrors() > 0, c.logs) << "level " << c.level;
    }
}

TEST(UpgradeVariableTest, RemoteOverride) {
    UpgradeVariable u;
    u.upgradeValues = {1, 2, 3, 4};
    u.upgradePrices = {10, 20, 30, 40};
    u.MaxValue = 9;
    // Two-entry lists and a maximum of -1 are all ignored, so the authored values stay.
    u.SetRemoteValues({5, 6}, {1, 2}, -1);
    EXPECT_EQ(u.upgradeValues, (std::vector<float>{1, 2, 3, 4}));
    EXPECT_EQ(u.upgradePrices, (std::vector<float>{10, 20, 30, 40}));
    EXPECT_FLOAT_EQ(u.MaxValue, 9);
    // Three entries are enough, even though the authored lists have four: the new list replaces
    // the old one whole and is not merged into it.
    u.SetRemoteValues({5, 6, 7}, {1, 2, 3}, 12);
    EXPECT_EQ(u.upgradeValues, (std::vector<float>{5, 6, 7}));
    EXPECT_EQ(u.upgradePrices, (std::vector<float>{1, 2, 3}));
    EXPECT_FLOAT_EQ(u.MaxValue, 12);
}

}  // namespace
}  // namespace epoch

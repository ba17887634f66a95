/*
 * Tests how the game controller keeps the player's record, money, upgrades and run bonuses
 * consistent in memory and in the save store. A test first prepares the fixture (a stored record,
 * upgrade definitions, layouts or extra scene objects), then calls LoadLevelBase, which brings up
 * the controller that reads them. It then acts through Game() or raises an event, and loads the
 * record again from the store to see what was really saved. Preparation placed after the load
 * would come too late for the controller's start.
 */
#include <algorithm>
#include <limits>
#include <string>

#include "core/InGameEventController.h"
#include "tests/core/GameFixture.h"

namespace epoch {
namespace {

// Keeps every money change it hears, in order, so a test can check how many events came as well as
// their values. It is subscribed while enabled and unsubscribes on disable, so the event does not
// go on calling a disabled component.
class MoneyListener : public Component {
public:
    EPOCH_COMPONENT(MoneyListener)
    std::vector<std::pair<float, float>> heard;
    void Changed(float total, float session) { heard.emplace_back(total, session); }

protected:
    void OnEnable() override {
        GameController::Events(GetEngine()).OnCollectableChanged.Subscribe(this, &MoneyListener::Changed);
    }
    void OnDisable() override {
        GameController::Events(GetEngine()).OnCollectableChanged.Unsubscribe(this, &MoneyListener::Changed);
    }
};

// Adds nothing to the shared fixture; it names this group and serves as the base of the
// parameterised tests below.
class GameControllerTest : public test::GameFixture {};

TEST_F(GameControllerTest, CreationPreparesTheAppAndSavesAFreshRecord) {
    LoadLevelBase();
    EXPECT_FALSE(engine.Device().MultiTouchEnabled());
    EXPECT_EQ(engine.GetTime().TargetFrameRate(), 60);
    EXPECT_TRUE(log.Contains("Quorvel is initialized"));
    // No game action has happened yet, so the record must have been written by the controller's
    // creation alone.
    ASSERT_TRUE(saveStore->HasKey("PlayerData"));
    PlayerData stored;
    ASSERT_TRUE(saveStore->Load("PlayerData", stored));
    EXPECT_EQ(stored.level, 1);
    EXPECT_EQ(stored.upgrades.size(), 5u);
    EXPECT_FLOAT_EQ(mixer->MasterVolume(), 1);
}

TEST_F(GameControllerTest, LoadingKeepsStoredFieldsDropsLevelMoneyAndReconcilesUpgrades) {
    PlayerData old;
    old.level = 7;
    old.sessionCollectable = 55;
    old.totalCollectable = 300;
    old.soundEnabled = false;
    old.ActiveGunLevel = 2;
    old.upgrades = {{"FireRate", 3}};
    // Has to be stored before the level loads, because the controller reads the record as it
    // starts.
    ASSERT_TRUE(saveStore->Save("PlayerData", old));
    LoadLevelBase();
    const PlayerData& record = Game().playerData;
    EXPECT_EQ(record.level, 7);
    // The 55 of level money is dropped while the 300 of banked money stays.
    EXPECT_FLOAT_EQ(record.sessionCollectable, 0);
    EXPECT_FLOAT_EQ(record.totalCollectable, 300);
    EXPECT_EQ(Game().GunLevel, 2);
    EXPECT_FLOAT_EQ(mixer->MasterVolume(), 0);
    // One stored upgrade grows to the five defined ones, and the FireRate entry keeps its level 3.
    ASSERT_EQ(record.upgrades.size(), 5u);
    EXPECT_EQ(record.upgrades[0].level, 3);
    EXPECT_EQ(Game().GetUpgradeLevel("Income"), 1) << "an upgrade the old record lacked starts at level 1";
}

TEST_F(GameControllerTest, BankingKeepsLevelMoneyAndPurchasesSpendBankedMoney) {
    extraBuild = [](Engine& e) { e.GetWorld().CreateObject("Listener")->AddComponent<MoneyListener>(); };
    LoadLevelBase();
    auto* listener = engine.GetWorld().FindByName("Listener")->GetComponent<MoneyListener>();
    // The flag selects the purse: false adds to the level's money, true to the banked total.
    Game().SetCollectable(40, false);
    Game().SetCollectable(110, true);
    EXPECT_FLOAT_EQ(Game().playerData.sessionCollectable, 40);
    EXPECT_FLOAT_EQ(Game().playerData.totalCollectable, 110);
    // The bank now holds 110 + 40 = 150, so the purchase for 120 leaves 30, and the level's 40 is
    // untouched.
    Game().SetCollectable(40, true);
    // Forgets the events of the set-up, so that the count below belongs to the purchase.
    listener->heard.clear();
    Game().UpgradeIncremental("FireRate", 120);
    EXPECT_FLOAT_EQ(Game().playerData.totalCollectable, 30);
    EXPECT_EQ(Game().GetUpgradeLevel("FireRate"), 2);
    ASSERT_EQ(listener->heard.size(), 1u);
    EXPECT_EQ(listener->heard[0], (std::pair<float, float>{30, 40}));
    PlayerData stored;
    // No explicit save was called, so the purchase itself must have written the record.
    saveStore->Load("PlayerData", stored);
    EXPECT_FLOAT_EQ(stored.totalCollectable, 30);
}

TEST_F(GameControllerTest, ClampedUpgradeValues) {
    LoadLevelBase();
    UpgradeVariable* power = Game().GetUpgradeVariableByName("BulletPower");
    // Level 1 takes the first value, 4. With the added 3 that passes the maximum, so the power
    // stops at 6.
    power->upgradeValues = {4, 5, 6};
    power->MaxValue = 6;
    Game().AdditionalPower(3);
    EXPECT_FLOAT_EQ(Game().GetPower(), 6);
    power->upgradeValues = {1, 2, 3};
    power->MinValue = 2;
    // Recomputes from the definitions: level 1 now gives 1, which is raised to the minimum of 2.
    // The 3 added earlier no longer counts, or the result would be higher.
    Game().SetGameVariables();
    EXPECT_FLOAT_EQ(Game().GetPower(), 2);
    upgrades.erase(upgrades.begin() + 4);  // no "Income" definition
    // Erasing changed the fixture's list alone; the controller sees the gap after this assignment.
    // A missing upgrade reads as -1 and logs an error.
    Game().Upgrades = upgrades;
    EXPECT_FLOAT_EQ(Game().GetIncome(), -1);
    EXPECT_TRUE(log.ContainsError("No such upgrade found"));
}

TEST_F(GameControllerTest, PortalResetKeepsPurchasesInTheRecord) {
    LoadLevelBase();
    GameController& game = Game();
    // Bases other than the defaults of 1 and 25, so that a reset of the values in play can be told
    // from a reset of the record.
    game.playerData.firerate = 1.1f;
    game.playerData.RangeGame = 26;
    game.AdditionalFireRate(10);
    game.AdditionalRange(3);
    game.AdditionalPower(2);
    InGameEventController::Events(engine).OnPortalAcquired.Raise();
    EXPECT_FLOAT_EQ(game.GetFireRate(), 1);
    EXPECT_FLOAT_EQ(game.GetRange(), 25);
    // The portal clears the range bonus but leaves the power bonus.
    EXPECT_FLOAT_EQ(game.additionalPower, 2);
    EXPECT_FLOAT_EQ(game.additionalRange, 0);
    // A save writes the whole record, so it would expose bases that the portal had overwritten in
    // memory.
    game.SetCollectable(1, true);  // any later save
    PlayerData stored;
    saveStore->Load("PlayerData", stored);
    EXPECT_FLOAT_EQ(stored.firerate, 1.1f);
    EXPECT_FLOAT_EQ(stored.RangeGame, 26);

    // A new starting age does reset the bases in the record.
    InGameEventController::Events(engine).OnInitialYearUpgraded.Raise();
    // Read directly after the event, which must therefore save the record on its own.
    saveStore->Load("PlayerData", stored);
    EXPECT_FLOAT_EQ(stored.firerate, 1);
    EXPECT_FLOAT_EQ(stored.RangeGame, 25);
    EXPECT_FLOAT_EQ(game.GetFireRate(), 1);
}

TEST_F(GameControllerTest, SecondControllerRemovesItselfAndTheFirstStays) {
    LoadLevelBase();
    GameController* first = &Game();
    auto* second = engine.GetWorld().CreateObject("Second")->AddComponent<GameController>();
    EXPECT_FALSE(second->IsInstance());
    // The second controller is refused at once but goes away within the next frame. Its object
    // stays in the world; the component alone is removed.
    engine.StepFrames(1);
    EXPECT_EQ(GameController::Instance(engine), first);
    EXPECT_EQ(engine.GetWorld().FindByName("Second")->GetComponent<GameController>(), nullptr);
}

TEST_F(GameControllerTest, WeaponLevelHighScoreAndDeveloperReset) {
    LoadLevelBase();
    Game().GunLevelAdditional();
    EXPECT_TRUE(log.Contains("gunlev"));
    Game().SaveGun();
    Game().SetHighScoreZPosition(120.5f);
    PlayerData stored;
    saveStore->Load("PlayerData", stored);
    EXPECT_EQ(stored.ActiveGunLevel, 1);
    EXPECT_FLOAT_EQ(stored.highScoreZPosition, 120.5f);
    // Set to 1 first, so that reading 0 after the reset proves that the reset reached the
    // preferences as well as the save store.
    prefs->SetInt("AppTrackingTransparencyShown", 1);
    Game().DeleteConsistentData();
    EXPECT_FALSE(saveStore->HasKey("PlayerData"));
    EXPECT_EQ(prefs->GetInt("AppTrackingTransparencyShown"), 0);
}

// A record a player had must never be lost: fields that do not fit, or hold
// values the game cannot compute with, are repaired only after the record as
// found is kept.
TEST_F(GameControllerTest, RecordWithBadFieldsIsKeptAsFoundBeforeTheRepairedOneIsSaved) {
    // The cast relies on the fixture using the in-memory store, which can take raw bytes and show
    // the copies it kept.
    auto* memory = static_cast<MemorySaveStore*>(saveStore);
    // One fault per field: 7.0 is not written as an integer, and 1e39 is beyond the largest float,
    // about 3.4e38. RangeGame is valid and must survive its neighbours.
    const std::string found = R"({"level": 7.0, "totalCollectable": 1e39, "RangeGame": 30})";
    memory->PutBytes("PlayerData", found);
    LoadLevelBase();
    EXPECT_TRUE(log.ContainsError("\"PlayerData\" field \"level\" has the wrong type"));
    EXPECT_TRUE(log.ContainsError("\"PlayerData\" field \"totalCollectable\" is out of range"));
    EXPECT_FLOAT_EQ(Game().playerData.RangeGame, 30) << "the fields that fit are loaded";
    ASSERT_EQ(memory->KeptCopies().size(), 1u);
    // Compared as text, because a copy that was parsed and written again would already have lost
    // what was found.
    EXPECT_EQ(memory->KeptCopies()[0], found);
}

// A level as written in the save, paired with the level expected after loading.
struct LevelCase {
    std::int32_t stored;
    std::int32_t loaded;
};

class StoredLevelLimits : public GameControllerTest, public ::testing::WithParamInterface<LevelCase> {};

TEST_P(StoredLevelLimits, LevelsOutOfRangeAreRepairedAndNeverOverflow) {
    auto* memory = static_cast<MemorySaveStore*>(saveStore);
    // The upgrade level is the largest 32-bit integer, where adding one would overflow.
    memory->PutBytes("PlayerData", "{\"level\": " + std::to_string(GetParam().stored) +
                                       ", \"upgrades\": [{\"name\": \"FireRate\", "
                                       "\"level\": 2147483647}]}");
    layouts = {MakeLayout("A", 0), MakeLayout("B", 0), MakeLayout("C", 0)};
    LoadLevelBase();
    PlayerData& record = Game().playerData;
    EXPECT_EQ(record.level, GetParam().loaded);
    EXPECT_EQ(Game().GetUpgradeLevel("FireRate"), PlayerData::kMaxUpgradeLevel);
    EXPECT_TRUE(
        log.ContainsError("PlayerData: \"level\" " + std::to_string(GetParam().stored) + " is out of range"));
    // Two fields are out of range, yet the record is kept once, not once per repair.
    EXPECT_EQ(memory->KeptCopies().size(), 1u);
    // Copied by value, because the load below brings a new controller and the reference above
    // belongs to the old one.
    const std::int32_t before = record.level;
    Game().LoadNextLevel();  // between frames: the scene loads at once and a new controller reads the record
    // A level already at the maximum stays there; one repaired to 1 moves on to 2.
    EXPECT_EQ(Game().playerData.level, std::min(before + 1, PlayerData::kMaxLevel));
}

// Both ends of the integer range, and 0 as the value just below the lowest valid level.
INSTANTIATE_TEST_SUITE_P(
    Limits, StoredLevelLimits,
    ::testing::Values(LevelCase{std::numeric_limits<std::int32_t>::max(), PlayerData::kMaxLevel},
                      LevelCase{std::numeric_limits<std::int32_t>::min(), 1}, LevelCase{0, 1}));

TEST_F(GameControllerTest, MoneyNeverBecomesANumberThatCannotBeStored) {
    LoadLevelBase();
    Game().SetCollectable(100, true);
    // Neither NaN nor infinity may change a purse: the 100 stays banked and the level money stays
    // 0.
    Game().SetCollectable(std::numeric_limits<float>::quiet_NaN(), true);
    Game().SetCollectable(std::numeric_limits<float>::infinity(), false);
    // Accepted: 100 is far too small to change the largest float, so the sum rounds to that float
    // and stays finite. The same call again would give infinity and is refused.
    Game().SetCollectable(std::numeric_limits<float>::max(), true);
    Game().SetCollectable(std::numeric_limits<float>::max(), true);  // the sum would be infinite
    EXPECT_TRUE(log.ContainsError("Money:"));
    EXPECT_FLOAT_EQ(Game().playerData.totalCollectable, std::numeric_limits<float>::max());
    EXPECT_FLOAT_EQ(Game().playerData.sessionCollectable, 0);
    Game().SetHighScoreZPosition(120);
    Game().SetHighScoreZPosition(std::numeric_limits<float>::quiet_NaN());
    EXPECT_FLOAT_EQ(Game().playerData.highScoreZPosition, 120);
    // An infinite price must buy nothing, so the level stays at 1 and the total is not reduced.
    Game().UpgradeIncremental("FireRate", std::numeric_limits<float>::infinity());
    EXPECT_EQ(Game().GetUpgradeLevel("FireRate"), 1);
    PlayerData stored;
    ASSERT_TRUE(saveStore->Load("PlayerData", stored));
    EXPECT_FLOAT_EQ(stored.totalCollectable, std::numeric_limits<float>::max());
}

TEST_F(GameControllerTest, UpgradeValueThatIsNotFiniteGivesTheMinimum) {
    // Changed before the load, so the controller meets the bad value at its first calculation.
    // Level 1 uses the first entry, and the result is the minimum of 4 rather than the next finite
    // value.
    upgrades[2]->upgradeValues = {std::numeric_limits<float>::infinity(), 2, 3};
    upgrades[2]->MinValue = 4;
    LoadLevelBase();
    EXPECT_FLOAT_EQ(Game().GetPower(), 4);
    EXPECT_TRUE(log.ContainsError("has no finite value at level 1"));
}

}  // namespace
}  // namespace epoch

#include "platform/camera/PostProcessVolume.h"

namespace epoch {
namespace {

TEST_F(GameControllerTest, PortalPulsesTheVignetteFromOneToZeroInHalfASecond) {
    extraBuild = [this](Engine& e) {
        auto* volume = e.GetWorld().CreateObject("Post")->AddComponent<PostProcessVolume>();
        // Needs the controller's object to exist already when the extra build step runs.
        e.GetWorld().FindByName("GameController")->GetComponent<GameController>()->MainVolume = volume;
    };
    LoadLevelBase();
    PostProcessVolume* volume = Game().MainVolume.Get();
    ASSERT_NE(volume, nullptr);
    InGameEventController::Events(engine).OnPortalAcquired.Raise();
    // The full strength is set by the event itself, before a frame has passed.
    EXPECT_FLOAT_EQ(volume->vignette.intensity, 1);
    // Five steps of 0.05 s make 0.25 s, half of the fade, so a linear fall from 1 stands at 0.5.
    // Five more reach its end. The tolerance allows for rounding in the summed steps.
    engine.StepFrames(5, 0.05f);
    EXPECT_NEAR(volume->vignette.intensity, 0.5f, 1e-3);
    engine.StepFrames(5, 0.05f);
    EXPECT_NEAR(volume->vignette.intensity, 0, 1e-4);
}

}  // namespace
}  // namespace epoch

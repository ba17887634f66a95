/*
 * Checks how a level takes its age from the stored record, how buying or raising an age moves the
 * weapon level, and how the per-age tables are read and validated. The level tests prepare the
 * stored age or an extra listener first and then load the level, because both have to be in place
 * while it is built. After that they change the age and compare the controllers, the event log and
 * the saved record. The table tests at the end need no engine: they spoil one valid set of tables
 * at a time and read the report.
 */
#include <gtest/gtest.h>

#include "content/AgeConfig.h"
#include "content/ContentReader.h"
#include "tests/player/AgeFixture.h"

namespace epoch {
namespace {

using test::AgeFixture;

// Records what the game controller held when each age channel was heard.
class AgeListener : public Component {
public:
    EPOCH_COMPONENT(AgeListener)
    std::vector<std::string> heard;

    // Writes down the weapon level at the moment of the call, so the text shows whether the event
    // came before or after the level changed.
    void AgeUpgraded(std::int32_t age) {
        heard.push_back("age " + std::to_string(age) + " at weapon level " +
                        std::to_string(GameController::Instance(GetEngine())->GunLevel));
    }
    void InitialYear() {
        heard.push_back("initial year at weapon level " +
                        std::to_string(GameController::Instance(GetEngine())->GunLevel));
    }

protected:
    // The channels are looked up per engine, so a listener hears only the engine it lives in.
    void OnEnable() override {
        AgeController::Events(GetEngine()).OnAgeUpgraded.Subscribe(this, &AgeListener::AgeUpgraded);
        InGameEventController::Events(GetEngine())
            .OnInitialYearUpgraded.Subscribe(this, &AgeListener::InitialYear);
    }
    // Mirrors the subscriptions with the same object and method pairs, so a disabled listener
    // leaves neither channel holding a pointer to it.
    void OnDisable() override {
        AgeController::Events(GetEngine()).OnAgeUpgraded.Unsubscribe(this, &AgeListener::AgeUpgraded);
        InGameEventController::Events(GetEngine())
            .OnInitialYearUpgraded.Unsubscribe(this, &AgeListener::InitialYear);
    }
};

class AgeControllerTest : public AgeFixture {};

struct StartCase {
    std::int32_t stored;
    std::int32_t expectedAge;
    // The complete list of scene objects expected to be showing, in order; an extra one fails the
    // case.
    std::vector<std::string> shown;
    const char* error;  // nullptr: no error expected
};

class AgeControllerStart : public AgeFixture, public ::testing::WithParamInterface<StartCase> {};

TEST_P(AgeControllerStart, TakesTheStoredAgeWithinTheTablesAndShowsItsWorld) {
    const StartCase& c = GetParam();
    // Must come before the level loads, since the age is taken from the record during loading.
    StoreAge(c.stored);
    LoadLevelBase();
    EXPECT_EQ(ages->CurrentAge, c.expectedAge);
    // The game controller must report the corrected age as well, not the raw stored one.
    EXPECT_EQ(Game().CurrentAgeIndex(), c.expectedAge);
    EXPECT_EQ(Shown(), c.shown);
    if (c.error)
        EXPECT_TRUE(log.ContainsError(c.error)) << c.error;
    else
        EXPECT_EQ(log.CountErrors(), 0u);
}

// The tables cover ages 0 to 3. A stored 9 is brought down to 3 and a stored -2 up to 0, each with
// an error, and then shows the same world as if that age had been stored. Age 2 shows "Main 1",
// one behind its "Render 2", and age 0 shows no "Main" at all.
INSTANTIATE_TEST_SUITE_P(
    Ages, AgeControllerStart,
    ::testing::Values(
        // The weapon level comes from the record's ActiveGunLevel (0 here), not from the age.
        StartCase{0, 0, {"Render 0", "Preview 0"}, nullptr},
        StartCase{2, 2, {"Render 2", "Main 1", "Preview 0"}, nullptr},
        StartCase{3, 3, {"Render 3", "Main 2", "Preview 0"}, nullptr},
        StartCase{9,
                  3,
                  {"Render 3", "Main 2", "Preview 0"},
                  "AgeController: stored age 9 is beyond the last age; playing age 3"},
        StartCase{-2,
                  0,
                  {"Render 0", "Preview 0"},
                  "AgeController: stored age -2 is below the first age; playing age 0"}));

TEST_F(AgeControllerTest, BuyingTheStartingAgeShowsItTellsTheListenersThenSetsAndStoresTheWeaponLevel) {
    AgeListener* listener = nullptr;
    // Called while the level is built, so the listener is subscribed before the purchase. It fills
    // the local variable by reference.
    extraAgeBuild = [&](Engine& e) {
        listener = e.GetWorld().CreateObject("Listener")->AddComponent<AgeListener>();
    };
    LoadLevelBase();
    Frame();
    Game().IncreaseInitialYear();
    ages->GetInitialValue();
    EXPECT_EQ(ages->CurrentAge, 1);
    EXPECT_EQ(Shown(), (std::vector<std::string>{"Render 1", "Main 0", "Preview 0"}));
    // The listeners of the age channel run before the weapon level moves; those of the
    // starting-age channel after it.
    EXPECT_EQ(listener->heard,
              (std::vector<std::string>{"age 1 at weapon level 0", "initial year at weapon level 1"}));
    EXPECT_EQ(Game().GunLevel, 1);
    // Read back from the store into a fresh record, which proves that the values were saved and
    // not just set in memory.
    PlayerData stored;
    ASSERT_TRUE(saveStore->Load(Constants::PLAYER_DATA_KEY, stored));
    EXPECT_EQ(stored.ActiveGunLevel, 1);
    EXPECT_EQ(stored.currentAgeIndex, 1);
}

TEST_F(AgeControllerTest, TheAgeChannelIsPublicAndPortalsDoNotReachTheRecord) {
    AgeListener* listener = nullptr;
    extraAgeBuild = [&](Engine& e) {
        listener = e.GetWorld().CreateObject("Listener")->AddComponent<AgeListener>();
    };
    LoadLevelBase();
    // The channel hands on the number as it is, even one beyond the tables. It does not move the
    // current age: adding one below leads to the weapon level of age 1.
    AgeController::Events(engine).OnAgeUpgraded.Raise(7);  // any class may raise it
    EXPECT_EQ(listener->heard, (std::vector<std::string>{"age 7 at weapon level 0"}));

    // A portal raises the age for this level only.
    ages->CurrentAge += 1;
    // With false the weapon level changes only in memory, so the record still holds 0. The same
    // call with true writes it.
    Game().GunLevelCalculate(false);
    EXPECT_EQ(Game().GunLevel, 1);
    PlayerData stored;
    ASSERT_TRUE(saveStore->Load(Constants::PLAYER_DATA_KEY, stored));
    EXPECT_EQ(stored.ActiveGunLevel, 0);
    Game().GunLevelCalculate(true);
    ASSERT_TRUE(saveStore->Load(Constants::PLAYER_DATA_KEY, stored));
    EXPECT_EQ(stored.ActiveGunLevel, 1);
}

TEST_F(AgeControllerTest, LookupsReadTheCurrentAgesTables) {
    StoreAge(1);
    LoadLevelBase();
    // The argument picks the table set: false reads the horizontal sliders, true the vertical
    // ones.
    auto horizontal = Game().GetNextEraSliderValues(false);
    auto vertical = Game().GetNextEraSliderValues(true);
    EXPECT_EQ(horizontal.slider, "h1");
    EXPECT_EQ(horizontal.fillArea, "hf1");
    EXPECT_EQ(vertical.slider, "v1");
    EXPECT_EQ(vertical.fillArea, "vf1");
    EXPECT_EQ(vertical.checkPoints, 2);
    // Age 1 starts at weapon level 1: its checkpoints give levels 2 and 3.
    EXPECT_EQ(Game().GetSingleCheckpoint(), "w2");
    EXPECT_EQ(Game().GetDoubleCheckpoint(), (std::pair<std::string, std::string>{"w2", "w3"}));
    // Setting the field is enough, because each lookup reads the current age again. Age 3 starts
    // at weapon level 4, so its checkpoints give 5 and 6.
    ages->CurrentAge = 3;
    EXPECT_EQ(Game().GetDoubleCheckpoint(), (std::pair<std::string, std::string>{"w5", "w6"}));
    EXPECT_EQ(log.CountErrors(), 0u);
}

TEST_F(AgeControllerTest, LookupsOutsideTheTablesAreLoggedAndYieldNothing) {
    LoadLevelBase();
    // Leaves icons 0 and 1. In age 0 the first checkpoint needs icon 1 and is found; the second
    // needs icon 2, so it comes back empty with an error.
    Game().gunSprites.resize(2);
    EXPECT_EQ(Game().GetSingleCheckpoint(), "w1");
    EXPECT_EQ(Game().GetDoubleCheckpoint().second, "");
    EXPECT_TRUE(log.ContainsError("GetDoubleCheckpoint: no weapon icon for age 0 and checkpoint 2"));
    // The first age past the tables, which end at age 3.
    ages->CurrentAge = 4;
    // A value other than 0, so that "unchanged" can be told from "reset to the start".
    Game().GunLevel = 3;
    Game().GunLevelCalculate(true);
    EXPECT_EQ(Game().GunLevel, 3) << "an age the table lacks changes nothing";
    EXPECT_TRUE(log.ContainsError("GunLevelCalculate: no weapon level listed for age 4"));
    auto values = Game().GetNextEraSliderValues(true);
    EXPECT_EQ(values.slider, "");
    EXPECT_EQ(values.checkPoints, 0);
    EXPECT_TRUE(log.ContainsError("GetNextEraSliderValues: the slider tables do not cover age 4"));
}

TEST(AgeControllerAlone, WithoutAGameControllerItStartsInAgeZeroAndLogs) {
    // Declared before the engine and so destroyed after it, which keeps the sink alive for
    // anything the engine logs while shutting down.
    CapturingLogSink log;
    Engine engine;
    engine.GetLog().SetSink(&log);
    AgeController* ages = nullptr;
    engine.Scenes().RegisterScene(
        "Bare", [&](Engine& e) { ages = e.GetWorld().CreateObject("Ages")->AddComponent<AgeController>(); });
    engine.Scenes().LoadScene("Bare");
    ASSERT_NE(ages, nullptr);
    EXPECT_EQ(ages->CurrentAge, 0);
    // Without a game controller there are no tables to count, and -1 stands for having no last
    // age.
    EXPECT_EQ(ages->LastAge(), -1);
    EXPECT_TRUE(log.ContainsError("AgeController: no game controller; starting in age 0"));
    ages->GetInitialValue();  // no controller to set a weapon level on: nothing else happens
    EXPECT_EQ(ages->CurrentAge, 0);
}

// Tables of four ages that fit together.
AgeConfig GoodTables() {
    AgeConfig c;
    // Five years for four ages: the extra one is the year after the last age.
    c.ages = {1, 2, 3, 4, 5};
    c.Sliders = c.SlidersFillArea = c.SlidersVertical = c.SlidersFillAreaVertical = {"a", "b", "c", "d"};
    c.CheckPoints = {1, 2, 1, 2};
    c.GunLevels = {0, 1, 3, 4};
    // The last age starts at level 4 and has 2 checkpoints, so icon 6 is the highest needed and
    // seven entries are just enough.
    c.gunSprites = {"0", "1", "2", "3", "4", "5", "6"};
    return c;
}

struct TableCase {
    const char* name;
    // A plain function pointer, so the lambdas in the cases cannot capture anything.
    void (*breakIt)(AgeConfig&);
    // Highest age index that play can reach, so the tables need one entry more than this number.
    std::int32_t highestAge;
    const char* problem;  // nullptr: valid
};

class AgeTables : public ::testing::TestWithParam<TableCase> {};

TEST_P(AgeTables, SizesThatDoNotFitAreReportedWithTheFileAndPath) {
    AgeConfig tables = GoodTables();
    GetParam().breakIt(tables);
    ContentReport report;
    tables.Validate(report, "config/ages.json", GetParam().highestAge);
    if (!GetParam().problem) {
        EXPECT_TRUE(report.Ok()) << (report.Ok() ? "" : report.Problems().front());
        return;
    }
    // Exactly one problem is expected, so a broken table must not set off further messages. The
    // fallback text keeps front() from being called on an empty list.
    ASSERT_EQ(report.Problems().size(), 1u) << (report.Ok() ? "" : report.Problems().front());
    EXPECT_EQ(report.Problems().front(), GetParam().problem);
}

// Each case spoils one table and leaves the others fitting. Setting GunLevels[2] to 0 gives 0, 1,
// 0, 4, and only index 2 falls below the entry before it. Three checkpoints in age 1 reach level 1
// + 3 = 4, which still has an icon, so only the checkpoint rule reports.
INSTANTIATE_TEST_SUITE_P(
    Cases, AgeTables,
    ::testing::Values(
        TableCase{"Good", [](AgeConfig&) {}, 3, nullptr},
        TableCase{"AgeBeyondTables", [](AgeConfig&) {}, 4,
                  "config/ages.json: GunLevels: covers 4 ages, but play can reach age 4"},
        TableCase{
            "NoYearAfterTheLast", [](AgeConfig& c) { c.ages.pop_back(); }, 3,
            "config/ages.json: ages: has 4 entries, expected 5 (one per age, plus the year after the last)"},
        TableCase{"ShortSlider", [](AgeConfig& c) { c.SlidersVertical.pop_back(); }, 3,
                  "config/ages.json: SlidersVertical: has 3 entries, expected 4 (one per age)"},
        TableCase{"ShortIcons", [](AgeConfig& c) { c.gunSprites.pop_back(); }, 3,
                  "config/ages.json: gunSprites: has 6 entries; age 3 needs weapon icon 6"},
        TableCase{"ThreeCheckpoints", [](AgeConfig& c) { c.CheckPoints[1] = 3; }, 3,
                  "config/ages.json: CheckPoints[1]: an age has 1 or 2 checkpoints"},
        TableCase{"FallingWeaponLevel", [](AgeConfig& c) { c.GunLevels[2] = 0; }, 3,
                  "config/ages.json: GunLevels[2]: an age cannot start at a lower weapon level than the one "
                  "before"}),
    [](const ::testing::TestParamInfo<TableCase>& param) { return std::string(param.param.name); });

TEST(AgeTablesCount, WeaponLevelsReachOnePastTheLastCheckpoint) {
    // The last age reaches level 4 + 2 = 6, and counting from level 0 that makes 7.
    EXPECT_EQ(GoodTables().WeaponLevelCount(), 7);
}

}  // namespace
}  // namespace epoch

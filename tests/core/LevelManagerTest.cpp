/*
 * Checks which layout the LevelManager spawns for a stored level number, including wrap-around,
 * the tutorial, a remote play order, layouts supplied on demand and missing ones. Further tests
 * cover the offset copy, the hand-over scene and the event reports. The spawn tests share one
 * path: fill in the fixture, store a record, load the level scene, then read the name of the
 * manager's first child. The record must be stored before the load, because the choice is made
 * from it as the scene comes up.
 */
#include "core/EventController.h"
#include "core/LevelController.h"
#include "core/LevelLayouts.h"
#include "tests/core/GameFixture.h"

namespace epoch {
namespace {

class LevelManagerTest : public test::GameFixture {
protected:
    // Appends to `layouts`. Names carry the zero-based index, so level 1 corresponds to "Layout0".
    void MakeLayouts(int count) {
        for (int i = 0; i < count; ++i) layouts.push_back(MakeLayout("Layout" + std::to_string(i), 2));
    }
    void StoreLevel(int level, bool tutorialPlayed = true) {
        // The temporary empty vector lives until the end of this declaration, long enough for the
        // constructor to read it. With no definitions, the record concerns only the level and the
        // tutorial flag.
        PlayerData record(*std::make_unique<std::vector<UpgradeVariable>>());
        record.level = level;
        record.tutorialPlayed = tutorialPlayed;
        saveStore->Save("PlayerData", record);
    }
    // Relies on the spawned layout being the manager's first child. An empty string means that
    // nothing was spawned.
    std::string Spawned() {
        SceneObject* child = Levels().Object().FirstChild();
        return child ? child->Name() : "";
    }
};

TEST_F(LevelManagerTest, ChoiceByLevelNumberWrapsAround) {
    MakeLayouts(10);
    // With ten layouts the expected index is (level - 1) % 10: level 10 gives 9, level 11 returns
    // to 0, and level 23 gives 22 % 10 = 2.
    const std::pair<int, const char*> cases[] = {
        {1, "Layout0"}, {10, "Layout9"}, {11, "Layout0"}, {23, "Layout2"}};
    for (auto [level, name] : cases) {
        StoreLevel(level);
        LoadLevelBase();
        EXPECT_EQ(Spawned(), name) << "level " << level;
    }
}

TEST_F(LevelManagerTest, TutorialFirstThenLevelOrder) {
    MakeLayouts(10);
    tutorial = MakeLayout("Tutorial", 1);
    // The unplayed tutorial takes precedence over the stored level, which would otherwise give
    // "Layout4".
    StoreLevel(5, false);
    LoadLevelBase();
    EXPECT_EQ(Spawned(), "Tutorial");

    // Entries are zero-based layout indices, and the level picks the entry. The wrap now follows
    // the array's length: level 4 gives (4 - 1) % 3 = 0, so entry 3 and "Layout3" come round
    // again.
    remotes->level_index_array = {3, 5, 7};
    const std::pair<int, const char*> cases[] = {
        {1, "Layout3"}, {2, "Layout5"}, {3, "Layout7"}, {4, "Layout3"}};
    for (auto [level, name] : cases) {
        StoreLevel(level);
        LoadLevelBase();
        EXPECT_EQ(Spawned(), name) << "level " << level;
    }
}

// Layouts built on demand: hands out the fixture's layouts and notes what it was asked
// for; an empty handle stands for a file that would not build.
class AskedLayouts : public LevelLayouts {
public:
    std::vector<ObjectHandle> layouts;
    ObjectHandle tutorial;
    // Keeps the order and any repeats, so a comparison with it also shows in which sequence
    // replacements were tried.
    std::vector<std::size_t> asked;
    bool tutorialAsked = false;

    std::size_t LevelCount() const override { return layouts.size(); }
    ObjectHandle Level(std::size_t index) override {
        asked.push_back(index);
        // at() throws on an index past the end, so a wrong request fails the test instead of
        // reading beyond the vector.
        return layouts.at(index);
    }
    ObjectHandle Tutorial() override {
        tutorialAsked = true;
        return tutorial;
    }
};

TEST_F(LevelManagerTest, LayoutsOnDemandAreAskedForThePlayedOneOnlyAndABrokenOneIsSkipped) {
    MakeLayouts(4);
    struct Case {
        int level;
        bool tutorialPlayed;
        // Indices whose handle is emptied before the load.
        std::vector<int> broken;
        const char* spawned;
        std::vector<std::size_t> asked;
    };
    // In the third row level 2 maps to index 1, whose handle is empty, so index 2 is asked for
    // next and spawned. In the last row each index is asked for once and the search ends after a
    // full round with nothing spawned.
    const Case cases[] = {
        {2, true, {}, "Layout1", {1}},
        {2, false, {}, "Tutorial", {}},
        {2, true, {1}, "Layout2", {1, 2}},
        {4, true, {3}, "Layout0", {3, 0}},  // the skip wraps round the play order
        {1, true, {0, 1, 2, 3}, "", {0, 1, 2, 3}},
    };
    for (const Case& c : cases) {
        AskedLayouts source;
        source.layouts = layouts;
        source.tutorial = MakeLayout("Tutorial", 1);
        for (int i : c.broken) source.layouts[static_cast<std::size_t>(i)] = {};
        // The hook refers to this pass's `source`, so it is set again in each pass before the
        // load.
        extraBuild = [&source](Engine& e) {
            e.GetWorld().FindByName("GameController")->GetComponent<LevelManager>()->Layouts = &source;
        };
        StoreLevel(c.level, c.tutorialPlayed);
        LoadLevelBase();
        EXPECT_EQ(Spawned(), c.spawned) << "level " << c.level;
        // Comparing the whole list proves that no layout was requested beyond the played one and
        // the broken ones passed over. For the tutorial row the list must stay empty.
        EXPECT_EQ(source.asked, c.asked) << "level " << c.level;
        EXPECT_EQ(source.tutorialAsked, !c.tutorialPlayed) << "level " << c.level;
    }
    EXPECT_TRUE(log.ContainsError("Level layout is missing; nothing spawned"));
}

TEST_F(LevelManagerTest, WrongOrderEntryPlaysTheFirstLayoutAndReports) {
    MakeLayouts(10);
    // Level 3 picks the third entry, 40, which lies outside the valid indices 0 to 9. The entry 9
    // before it is still valid, being the last layout.
    remotes->level_index_array = {2, 9, 40};
    StoreLevel(3);
    LoadLevelBase();
    EXPECT_EQ(Spawned(), "Layout0");
    ASSERT_FALSE(analytics->Events().empty());
    // Looks at the newest event only, so the check does not depend on how many were sent before
    // it.
    const auto& event = analytics->Events().back();
    EXPECT_EQ(event.event, "custom_error_event");
    EXPECT_EQ(event.level, 3);
    EXPECT_EQ(
        event.params.at("error_message"),
        "Remote level is wrong. You should check remote level array. Max num of level is 10. Incoming level "
        "index is: 40");
}

TEST_F(LevelManagerTest, OffsetCopyHasOnlyItsSecondGateActive) {
    // One gate covers the case where no second gate exists and every gate of the copy must be
    // inactive. With three gates, only index 1 may be active.
    for (int gates : {1, 3}) {
        layouts = {MakeLayout("Layout", gates)};
        StoreLevel(1);
        LoadLevelBase();
        engine.StepFrames(1);
        LevelHolder* copy = Levels().CurrentTempLevel();
        ASSERT_NE(copy, nullptr);
        EXPECT_NEAR(copy->Object().GetTransform().Position().x, 638, 1e-3);
        EXPECT_NEAR(copy->Object().GetTransform().Position().y, -2, 1e-3);
        // The copy is a root object, so it is not among the manager's children that Spawned looks
        // at.
        EXPECT_EQ(copy->Object().Parent(), nullptr);
        for (int i = 0; i < gates; ++i)
            EXPECT_EQ(copy->PortalGates[static_cast<std::size_t>(i)]->ActiveSelf(), gates > 1 && i == 1) << i;
        // The copy's gates are its own, not the spawned layout's.
        EXPECT_TRUE(Levels().CurrentLevel()->PortalGates[0]->ActiveSelf());
    }
}

TEST_F(LevelManagerTest, NoLayoutsSpawnsNothing) {
    // The fixture's `layouts` and `tutorial` are both empty here, and no record has been stored.
    LoadLevelBase();
    engine.StepFrames(1);
    EXPECT_EQ(Levels().CurrentLevel(), nullptr);
    EXPECT_EQ(Levels().CurrentTempLevel(), nullptr);
}

TEST_F(LevelManagerTest, HandOverLoadsTheLevelSceneOnceAfterOneFrame) {
    engine.Scenes().RegisterScene(Constants::HAND_OVER_SCENE, [](Engine& e) {
        e.GetWorld().CreateObject("Loader")->AddComponent<LevelController>();
    });
    engine.Scenes().LoadScene(Constants::HAND_OVER_SCENE);
    // The first frame starts the routine and the second one performs the load, so the two name
    // checks enclose the one-frame wait.
    engine.StepFrames(1);
    EXPECT_EQ(engine.Scenes().ActiveSceneName(), Constants::HAND_OVER_SCENE);
    engine.StepFrames(1);
    EXPECT_EQ(engine.Scenes().ActiveSceneName(), Constants::LEVEL_BASE);

    engine.Scenes().LoadScene(Constants::HAND_OVER_SCENE);
    engine.StepFrames(1);  // first frame: the routine has started
    auto* loader = engine.GetWorld().FindByName("Loader")->GetComponent<LevelController>();
    int loads = 0;
    // Installed only now, so the load made earlier in this test is not counted.
    extraBuild = [&loads](Engine&) { ++loads; };
    loader->StopLoadRoutine();
    // Called between frames, the load happens at once, not when the routine would have resumed.
    EXPECT_EQ(engine.Scenes().ActiveSceneName(), Constants::LEVEL_BASE);
    EXPECT_EQ(loads, 1);
    // These extra frames give a routine that was still alive the chance to resume and load a
    // second time.
    engine.StepFrames(3);
    EXPECT_EQ(loads, 1) << "the stopped routine loads nothing more";
}

TEST_F(LevelManagerTest, ReportsLogExactLinesAndNotReadyClientsSendNothing) {
    LoadLevelBase();
    EventController::SendLevelStartedEvent(engine, 3);
    EXPECT_TRUE(log.Contains("Quorvel Level Started Event: Level3"));
    EventController::SendLevelCompletedEvent(engine, 4);
    EXPECT_TRUE(log.Contains("Quorvel Level Completed: Level4"));
    EventController::SendLevelFailedEvent(engine, 5);
    EXPECT_TRUE(log.Contains("Quorvel Level Failed Event: Level5"));
    // Exactly three events, one for each call above, so loading the scene sent none itself.
    ASSERT_EQ(analytics->Events().size(), 3u);

    // From here on the fixture's `analytics` pointer refers to the earlier client, so the checks
    // below read the log alone.
    engine.Services().Add<AnalyticsClient>(std::make_unique<MemoryAnalyticsClient>());  // never initialised
    EventController::CheckQuorvel(engine);
    EventController::SendLevelStartedEvent(engine, 3);
    EventController::SendLevelCompletedEvent(engine, 3);
    EventController::SendLevelFailedEvent(engine, 3);
    EventController::SendCustomErrorEvent(engine, "oops");
    EXPECT_TRUE(log.ContainsError("Quorvel is not initialized"));
    // The space at the end of these messages is part of the expected text.
    EXPECT_TRUE(log.Contains("Level Started Event Error: Quorvel is not initialized "));
    EXPECT_TRUE(log.Contains("Level Completed Event Error: Quorvel is not initialized "));
    EXPECT_TRUE(log.Contains("Level Failed Event Error: Quorvel is not initialized "));
    EXPECT_TRUE(log.Contains("Custom Error Event Error: Quorvel is not initialized "));
}

}  // namespace
}  // namespace epoch

/*
 * Drives the shipped interface by taps and direct calls, then checks which panel is current, what
 * the history holds and which objects are on. The first frame after a load initialises the panels
 * and shows the starting one, so changes to the panel list, the masks or the starting panel are
 * made between LoadLevelBase and that frame. Showing a panel can push the one it replaces onto the
 * history, and going back pops it; side panels switch their own objects by mask as the current
 * panel changes. The fixture looks the manager up at every call, so the checks still reach the
 * right one after another scene load.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "feedback/VeltoExtensions.h"
#include "platform/ui/Text.h"
#include "tests/ui/ScreenFixture.h"
#include "ui/AdditionalPanel.h"
#include "ui/GamePlayPanel.h"
#include "ui/InfoTextPopup.h"
#include "ui/LevelCompletedPanel.h"
#include "ui/MainMenuPanel.h"
#include "ui/PausePanel.h"
#include "ui/SettingsPanel.h"
#include "ui/StartPanel.h"
#include "ui/TopPanel.h"

namespace epoch {
namespace {

using Flags = Panel::SidePanels;

class PanelFrameworkTest : public test::ScreenFixture {};

TEST_F(PanelFrameworkTest, FirstFrameInitialisesEveryPanelAndShowsTheStartingPanel) {
    Start();
    // The cast checks the kind of panel, and it also gives null when there is no current panel, so
    // one expectation covers both failures.
    EXPECT_NE(dynamic_cast<StartPanel*>(Manager().CurrentPanel()), nullptr);
    EXPECT_TRUE(Manager().History().empty());
    EXPECT_NE(Manager().InfoPopup(), nullptr) << "the popup is found among the panels at creation";
    // Main panels other than the current one are hidden; side panels are shown.
    EXPECT_TRUE(Active("Start Panel"));
    // These paths start at the manager's object, and the lookup finds inactive objects too; a
    // missing element would fail inside Element instead of passing as hidden.
    for (const char* hidden : {"Game Play Panel", "Pause Panel", "Level Completed Panel", "Game Over Panel",
                               "Settings Panel", "Info Popup"})
        EXPECT_FALSE(Active(hidden)) << hidden;
    EXPECT_TRUE(Active("HUD/Top Bar"));
    // Start-panel objects of the side panels are on, and refreshed when activated.
    EXPECT_TRUE(Active(test::paths::Counter));
    // The slider frame can only be expected because the fixture fills in slider pictures for three
    // ages when the game has none.
    EXPECT_TRUE(Active(test::paths::SliderFrame));
    EXPECT_EQ(Element(test::paths::Level).GetComponent<Text>()->GetText(), "Level 1");
    EXPECT_FLOAT_EQ(engine.GetTime().TimeScale(), 1);
}

TEST_F(PanelFrameworkTest, ShowingPushesOnlyWhenAskedAndGoingBackPops) {
    Start();
    Play();
    // The address is kept so that later checks prove the same panel object comes back, not just
    // another of its type.
    auto* play = &PanelOf<GamePlayPanel>();
    ASSERT_EQ(Manager().CurrentPanel(), play);

    Tap(test::paths::PauseButton);
    EXPECT_NE(dynamic_cast<PausePanel*>(Manager().CurrentPanel()), nullptr);
    // This has to be an ASSERT: back() on an empty history in the next line would be undefined.
    ASSERT_EQ(Manager().History().size(), 1u);
    EXPECT_EQ(Manager().History().back().Get(), play);
    EXPECT_FALSE(Active("Game Play Panel")) << "the pushed panel is closed";

    // Input is still routed while the pause panel holds game time still, so a tap is enough to
    // leave it.
    Tap(test::paths::Continue);
    EXPECT_EQ(Manager().CurrentPanel(), play);
    EXPECT_TRUE(Manager().History().empty()) << "the panel went back to is not pushed again";
    // The play panel's side objects are on again, the pause panel's are not.
    EXPECT_TRUE(Active(test::paths::Counter));
    EXPECT_FALSE(Active("Pause Panel"));

    PanelManager::ShowLastPanelOnHistory(engine);
    EXPECT_EQ(Manager().CurrentPanel(), play) << "going back with an empty history does nothing";
}

TEST_F(PanelFrameworkTest, SettingsFromTheStartPanelReturnsToIt) {
    Start();
    auto* start = &PanelOf<StartPanel>();
    Tap(test::paths::SettingsButton);
    EXPECT_NE(dynamic_cast<SettingsPanel*>(Manager().CurrentPanel()), nullptr);
    // The settings panel selects nothing, so the start panel's side objects stay off.
    EXPECT_FALSE(Active(test::paths::Counter));
    EXPECT_FALSE(Active(test::paths::SliderFrame));

    Tap(test::paths::Close);
    EXPECT_EQ(Manager().CurrentPanel(), start);
    EXPECT_TRUE(Manager().History().empty());
    EXPECT_TRUE(Active(test::paths::Counter));
    EXPECT_TRUE(Active(test::paths::SliderFrame));
}

// The shipped interface lists no MainMenuPanel. The request must fail before it touches any state:
// no push, no change of current panel, only a logged error.
TEST_F(PanelFrameworkTest, ShowingATypeThatIsNotListedChangesNothing) {
    Start();
    Panel* before = Manager().CurrentPanel();
    PanelManager::ShowPanel<MainMenuPanel>(engine, true, true);
    EXPECT_EQ(Manager().CurrentPanel(), before);
    EXPECT_TRUE(Manager().History().empty());
    EXPECT_TRUE(log.ContainsError("ShowPanel: no MainMenuPanel among the panels"));
    EXPECT_EQ(PanelManager::GetPanel<MainMenuPanel>(engine), nullptr);
}

// The "Empty" scene builds nothing, so only the static PanelManager functions are used from here
// on; the fixture's Manager() dereferences the instance without a check.
TEST_F(PanelFrameworkTest, WithoutAManagerQueriesAnswerNone) {
    LoadLevelBase();
    engine.Scenes().RegisterScene("Empty", [](Engine&) {});
    engine.Scenes().LoadScene("Empty");
    EXPECT_EQ(PanelManager::GetPanel<TopPanel>(engine), nullptr);
    EXPECT_FALSE(PanelManager::IsPanelActive<GamePlayPanel>(engine));
    // Taken after the two queries, so that only errors logged by going back can change the count.
    const std::size_t errors = log.CountErrors();
    PanelManager::ShowLastPanelOnHistory(engine);
    EXPECT_EQ(log.CountErrors(), errors) << "going back without a manager is quietly nothing";
    PanelManager::ShowPanel<PausePanel>(engine, true, true);
    EXPECT_TRUE(log.ContainsError("ShowPanel: no PausePanel among the panels"));
    EXPECT_FLOAT_EQ(engine.GetTime().TimeScale(), 1) << "no pause panel froze the game";
    EXPECT_EQ(PanelManager::GetPanel<PausePanel>(engine), nullptr);
}

// A side panel of our own, listed first so that it hears every hide, with one
// object per mask below.
class SideMaskTest : public PanelFrameworkTest {
protected:
    // The order fixes the columns of MaskStep::expected, so a mask added here needs a new value in
    // every row. Null is the mask that stays on throughout, and the combined mask is on for either
    // of its two panels.
    inline static const std::vector<Flags> kMasks = {
        Flags::Null,          Flags::StartPanel,
        Flags::GamePlayPanel, Flags::StartPanel | Flags::GamePlayPanel,
        Flags::PausePanel,    Flags::LevelCompletedPanel,
        Flags::GameOverPanel,
    };

    // Fills panelObjects and activationPanels in step, so that entry i of one belongs to entry i
    // of the other. The first frame runs last, because it initialises the panels and the new one
    // has to be in the list by then.
    void StartWithSidePanel() {
        LoadLevelBase();
        SceneObject* host = engine.GetWorld().CreateObject("Side", &Manager().Object());
        side = host->AddComponent<AdditionalPanel>();
        for (std::size_t i = 0; i < kMasks.size(); ++i) {
            objects.push_back(engine.GetWorld().CreateObject("Object " + std::to_string(i), host));
            side->panelObjects.emplace_back(objects.back());
            side->activationPanels.push_back(kMasks[i]);
        }
        Manager()._panels.insert(Manager()._panels.begin(), ComponentHandle<Panel>(side));
        Frames(1);
    }
    // Reads each object's own switch, not its state in the hierarchy, so a hidden parent cannot
    // pass for a mask that turned the object off.
    std::vector<bool> States() const {
        std::vector<bool> states;
        for (SceneObject* object : objects) states.push_back(object->ActiveSelf());
        return states;
    }

    AdditionalPanel* side = nullptr;
    std::vector<SceneObject*> objects;
};

struct MaskStep {
    const char* name;
    std::function<void()> action;
    //                  Null   Start  Play   S|P    Pause  Done   Over
    std::vector<bool> expected;
};

// The steps share one scene and build on each other: every row starts from the state the row above
// left, so they cannot be reordered or run alone. The two settings rows repeat the "continue" row
// because that call passes false as its last argument and the side objects are left alone.
TEST_F(SideMaskTest, ObjectsFollowTheirMasksAsPanelsChange) {
    StartWithSidePanel();
    const std::vector<MaskStep> steps = {
        {"first frame shows start", [] {}, {true, true, false, true, false, false, false}},
        {"start press", [this] { Play(); }, {true, false, true, true, false, false, false}},
        {"pause", [this] { Tap(test::paths::PauseButton); }, {true, false, false, false, true, false, false}},
        {"continue", [this] { Tap(test::paths::Continue); }, {true, false, true, true, false, false, false}},
        {"settings leaves objects as they are",
         [this] { PanelManager::ShowPanel<SettingsPanel>(engine, true, false); },
         {true, false, true, true, false, false, false}},
        {"back from settings",
         [this] { PanelManager::ShowLastPanelOnHistory(engine); },
         {true, false, true, true, false, false, false}},
        {"level completed",
         [this] { Game().LevelCompleted(); },
         {true, false, false, false, false, true, false}},
        {"game over", [this] { Game().GameOver(); }, {true, false, false, false, false, false, true}},
    };
    for (const MaskStep& step : steps) {
        step.action();
        EXPECT_EQ(States(), step.expected) << step.name;
    }
}

// The money and level are written straight into the record, which tells no one. The texts can
// therefore only become right when Play switches the objects on and the side panels refresh them,
// even though the added panel stands first in the list.
TEST_F(SideMaskTest, ActivatedObjectsAreAnnouncedToEverySidePanel) {
    StartWithSidePanel();
    Game().playerData.totalCollectable = 1500;
    Game().playerData.level = 4;
    // Play selects the counter and the level indicator of the top bar again.
    Play();
    EXPECT_EQ(Element(test::paths::CounterText).GetComponent<Text>()->GetText(),
              VeltoExtensions::VX_ConvertNumberToString(1500, false));
    EXPECT_EQ(Element(test::paths::Level).GetComponent<Text>()->GetText(), "Level 4");
}

struct AppPauseCase {
    // Becomes the end of the test's name, so it must be unique and hold only letters, digits and
    // underscores.
    const char* name;
    bool startInPlay;  // _startingPanel is the play panel
    int trackingFlag;  // -1: absent
    bool pressStart;   // the start press has made play current
    float timeScale;
    bool paused;  // to the background (true) or back
    bool expectPause;
    int expectFlag;  // -1: absent
};

class AppPause : public PanelFrameworkTest, public ::testing::WithParamInterface<AppPauseCase> {};

// The order of the set-up matters: the stored flag before the scene, the starting panel before the
// first frame that shows it, and the press before the time scale, so that the tap still runs in
// normal time.
TEST_P(AppPause, OnlyABackgroundMoveDuringRunningPlayShowsThePausePanel) {
    const AppPauseCase& c = GetParam();
    if (c.trackingFlag >= 0) prefs->SetInt(Constants::APP_TRACKING_TRANSPARENCY, c.trackingFlag);
    LoadLevelBase();
    if (c.startInPlay) Manager()._startingPanel = ComponentHandle<Panel>(&PanelOf<GamePlayPanel>());
    Frames(1);
    if (c.pressStart) Play();
    // Read after the press, since this is the panel that must either stay current or be found in
    // the history.
    Panel* before = Manager().CurrentPanel();
    engine.GetTime().SetTimeScale(c.timeScale);

    engine.RaiseAppPause(c.paused);

    if (c.expectPause) {
        EXPECT_NE(dynamic_cast<PausePanel*>(Manager().CurrentPanel()), nullptr);
        ASSERT_EQ(Manager().History().size(), 1u);
        EXPECT_EQ(Manager().History().back().Get(), before);
    } else {
        EXPECT_EQ(Manager().CurrentPanel(), before);
        EXPECT_TRUE(Manager().History().empty());
    }
    // An absent key and a stored zero are different outcomes, so absence is asked for with HasKey.
    if (c.expectFlag < 0)
        EXPECT_FALSE(prefs->HasKey(Constants::APP_TRACKING_TRANSPARENCY));
    else
        EXPECT_EQ(prefs->GetInt(Constants::APP_TRACKING_TRANSPARENCY), c.expectFlag);
}

// The flag only matters when the game starts in play: absent or 0, the first move to the
// background stores 1 and shows nothing; already 1, it pauses. Reached through the start press,
// play pauses at once and the key stays absent. With a time scale of 0 there is nothing running to
// pause.
INSTANTIATE_TEST_SUITE_P(
    Cases, AppPause,
    ::testing::Values(AppPauseCase{"OnTheStartPanel", false, -1, false, 1, true, false, -1},
                      AppPauseCase{"DuringPlay", false, -1, true, 1, true, true, -1},
                      AppPauseCase{"ComingBackDuringPlay", false, -1, true, 1, false, false, -1},
                      AppPauseCase{"DuringPlayWithTimeStopped", false, -1, true, 0, true, false, -1},
                      AppPauseCase{"StartingInPlayFirstTimeOnlySetsTheFlag", true, -1, false, 1, true, false,
                                   1},
                      AppPauseCase{"StartingInPlayFlagZero", true, 0, false, 1, true, false, 1},
                      AppPauseCase{"StartingInPlayFlagSet", true, 1, false, 1, true, true, 1}),
    [](const ::testing::TestParamInfo<AppPauseCase>& testCase) { return std::string(testCase.param.name); });

// Joins two of the cases above in one run: the flag begins absent, the first move stores 1, coming
// back changes nothing, and the second move finds 1 and pauses.
TEST_F(PanelFrameworkTest, StartingInPlayTheSecondBackgroundMovePauses) {
    LoadLevelBase();
    Manager()._startingPanel = ComponentHandle<Panel>(&PanelOf<GamePlayPanel>());
    Frames(1);
    engine.RaiseAppPause(true);
    EXPECT_NE(dynamic_cast<GamePlayPanel*>(Manager().CurrentPanel()), nullptr);
    engine.RaiseAppPause(false);
    engine.RaiseAppPause(true);
    EXPECT_NE(dynamic_cast<PausePanel*>(Manager().CurrentPanel()), nullptr);
}

TEST_F(PanelFrameworkTest, ANewSceneStartsWithANewManagerAndAnEmptyHistory) {
    Start();
    Play();
    Tap(test::paths::PauseButton);
    // Proves there is something to lose; without it an empty history after the reload would say
    // little.
    ASSERT_EQ(Manager().History().size(), 1u);
    LoadLevelBase();
    Frames(1);
    EXPECT_NE(dynamic_cast<StartPanel*>(Manager().CurrentPanel()), nullptr);
    EXPECT_TRUE(Manager().History().empty());
    EXPECT_FLOAT_EQ(engine.GetTime().TimeScale(), 1) << "the pause panel's freeze ends with its scene";
}

}  // namespace
}  // namespace epoch

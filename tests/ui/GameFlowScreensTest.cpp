/*
 * Drives the level's screens by taps, the pause key and direct calls on the game controller, and
 * checks what each step leaves behind. A typical test loads the level, sets player data or panel
 * flags, runs one frame and then presses start. Panel flags are written between the load and that
 * first frame, ahead of the panels' first update. From there the tests look at the current panel
 * and at side effects in the saved data, analytics entries, mixer volume, time scale and log. The
 * tests at the end follow the size and lifetime of the information popup.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "feedback/VeltoExtensions.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "tests/ui/ScreenFixture.h"
#include "ui/GameOverPanel.h"
#include "ui/GamePlayPanel.h"
#include "ui/InfoTextPopup.h"
#include "ui/LevelCompletedPanel.h"
#include "ui/PausePanel.h"
#include "ui/ScreenBurstEmitter.h"
#include "ui/StartPanel.h"
#include "ui/TopPanel.h"

namespace epoch {
namespace {

// Hears the screen channels and notes which panel was current when each was raised,
// so that "the panel's own work first, then the channel" is checked.
class ChannelProbe : public Component {
public:
    EPOCH_COMPONENT(ChannelProbe)

    std::vector<std::string> heard;

    // Each handler passes its channel's name as a literal, and the start test compares these exact
    // strings, so a renamed channel has to change in both places.
    void LevelStarted() { Note("OnLevelStarted"); }
    void PauseButtonPressed() { Note("OnPauseButtonPressed"); }
    void PauseShown() { Note("OnPausePanelShown"); }
    void PauseHidden() { Note("OnPausePanelHide"); }

protected:
    // The subscriptions here and the removals in OnDisable must stay matched pair by pair. One
    // added here alone would leave its channel still pointing at a probe that has been disabled.
    void OnEnable() override {
        Engine& e = GetEngine();
        StartPanel::Events(e).OnLevelStarted.Subscribe(this, &ChannelProbe::LevelStarted);
        GamePlayPanel::Events(e).OnPauseButtonPressed.Subscribe(this, &ChannelProbe::PauseButtonPressed);
        PausePanel::Events(e).OnPausePanelShown.Subscribe(this, &ChannelProbe::PauseShown);
        PausePanel::Events(e).OnPausePanelHide.Subscribe(this, &ChannelProbe::PauseHidden);
    }
    void OnDisable() override {
        Engine& e = GetEngine();
        StartPanel::Events(e).OnLevelStarted.Unsubscribe(this, &ChannelProbe::LevelStarted);
        GamePlayPanel::Events(e).OnPauseButtonPressed.Unsubscribe(this, &ChannelProbe::PauseButtonPressed);
        PausePanel::Events(e).OnPausePanelShown.Unsubscribe(this, &ChannelProbe::PauseShown);
        PausePanel::Events(e).OnPausePanelHide.Unsubscribe(this, &ChannelProbe::PauseHidden);
    }

private:
    // Reads the current panel at the moment the channel is raised, which makes the order of work
    // visible: "OnLevelStarted on GamePlayPanel" can only be recorded if the switch came before
    // the announcement. A missing manager and a manager with no current panel both give "none".
    void Note(const char* channel) {
        const PanelManager* manager = PanelManager::Instance(GetEngine());
        const Panel* current = manager ? manager->CurrentPanel() : nullptr;
        heard.push_back(std::string(channel) + " on " +
                        (current ? std::string(current->TypeName()) : "none"));
    }
};

class GameFlowTest : public test::ScreenFixture {
protected:
    std::vector<MemoryAnalyticsClient::Entry> Events() const { return analytics->Events(); }
    // The lookup is dereferenced at once, so the path must lead to an element that carries a burst
    // emitter.
    ScreenBurstEmitter& Emitter(const char* path) {
        return *Element(path).GetComponent<ScreenBurstEmitter>();
    }
    // An id of zero counts as no burst, so one nonzero id on either emitter is enough to make this
    // true.
    bool Bursting() {
        return Emitter(test::paths::MoneyBurst).BurstId() || Emitter(test::paths::CoinBurst).BurstId();
    }
};

TEST_F(GameFlowTest, TheStartPressPlaysReportsTheLevelAndAnnouncesItAfterwards) {
    LoadLevelBase();
    // The probe has to exist before the first frame, because the first expected entry is the hide
    // raised during that frame.
    auto* probe = engine.GetWorld().CreateObject("Probe")->AddComponent<ChannelProbe>();
    Game().playerData.level = 3;
    // Drops whatever loading has reported, so that the count of one below covers the start press
    // alone.
    analytics->Clear();
    Frames(1);
    Play();
    EXPECT_NE(dynamic_cast<GamePlayPanel*>(Manager().CurrentPanel()), nullptr);
    EXPECT_FALSE(Active("Start Panel"));
    EXPECT_TRUE(Manager().History().empty()) << "the start panel is not pushed";
    ASSERT_EQ(Events().size(), 1u);
    EXPECT_EQ(Events()[0].event, "level_started");
    EXPECT_EQ(Events()[0].level, 3);
    EXPECT_TRUE(log.Contains("Quorvel Level Started Event: Level3"));

    Tap(test::paths::PauseButton);
    Tap(test::paths::Continue);
    // The order matters as much as the names. The pause tap gives two entries: the panel announces
    // itself while the play panel is still current, and the button's channel follows once the
    // pause panel has taken over. Continue then raises the hide while the pause panel is still
    // current.
    EXPECT_EQ(probe->heard, (std::vector<std::string>{
                                "OnPausePanelHide on none",  // the first frame hides every panel
                                "OnLevelStarted on GamePlayPanel",
                                "OnPausePanelShown on GamePlayPanel",  // raised inside the show
                                "OnPauseButtonPressed on PausePanel",
                                "OnPausePanelHide on PausePanel",
                            }));
}

TEST_F(GameFlowTest, TheMoneyButtonShowsOnlyWhenAskedAndBanksAHundred) {
    LoadLevelBase();
    Frames(1);
    EXPECT_FALSE(Active(test::paths::MoneyButton)) << "the shipped start panel hides it";

    // A fresh scene is needed here: the frame above has already hidden the button, and the flag
    // must be set before a first frame.
    LoadLevelBase();
    Game().playerData.totalCollectable = 40;
    PanelOf<StartPanel>().activateIncreaseMoneyButton = true;
    Frames(1);
    ASSERT_TRUE(Active(test::paths::MoneyButton));
    Tap(test::paths::MoneyButton);
    // 40 plus the button's 100 gives 140, checked in the live data, in the stored data and on the
    // counter, so a press that skipped saving or redrawing would fail.
    EXPECT_FLOAT_EQ(Game().playerData.totalCollectable, 140);
    EXPECT_FLOAT_EQ(Stored().totalCollectable, 140);
    EXPECT_EQ(Element(test::paths::CounterText).GetComponent<Text>()->GetText(), "140");
    EXPECT_NE(dynamic_cast<StartPanel*>(Manager().CurrentPanel()), nullptr)
        << "the button is not the start press";
}

TEST_F(GameFlowTest, ThePauseButtonFollowsItsFlag) {
    // Loading again in each pass gives the flag a new panel to act on, so the second pass does not
    // inherit the button state of the first.
    for (bool show : {true, false}) {
        LoadLevelBase();
        PanelOf<GamePlayPanel>().showPauseButton = show;
        Frames(1);
        Play();
        EXPECT_EQ(Active(test::paths::PauseButton), show);
    }
}

TEST_F(GameFlowTest, ThePauseKeyPausesAndContinuesAgainAndAgain) {
    LoadLevelBase();
    Frames(1);
    PausePanel::TogglePause(engine);
    EXPECT_TRUE(PanelManager::IsPanelActive<StartPanel>(engine)) << "nothing to pause before play";
    Play();
    // The second round catches a toggle that works once and then gets stuck; the streamed round
    // number tells which one failed.
    for (int round = 0; round < 2; ++round) {
        PausePanel::TogglePause(engine);
        Frames(1);
        EXPECT_TRUE(PanelManager::IsPanelActive<PausePanel>(engine)) << round;
        EXPECT_EQ(engine.GetTime().TimeScale(), 0.0f);
        PausePanel::TogglePause(engine);
        Frames(1);
        EXPECT_TRUE(PanelManager::IsPanelActive<GamePlayPanel>(engine)) << round;
        EXPECT_EQ(engine.GetTime().TimeScale(), 1.0f);
    }
    // A tap continues too, and the key still pauses after it.
    PausePanel::TogglePause(engine);
    // Continuing by tap bypasses the key. If the key kept its own idea of being paused, the next
    // toggle would try to continue instead of pausing.
    Tap(test::paths::Continue);
    PausePanel::TogglePause(engine);
    Frames(1);
    EXPECT_TRUE(PanelManager::IsPanelActive<PausePanel>(engine));
}

TEST_F(GameFlowTest, RestartAndHomeOnThePauseScreenReloadTheLevel) {
    // Both buttons must end in the same state, so they share one body, and the button's path is
    // streamed to tell the two apart on failure.
    for (const char* button : {"Pause Panel/Safe Area/Restart Button", "Pause Panel/Safe Area/Home Button"}) {
        LoadLevelBase();
        Frames(1);
        Play();
        // A nonzero amount, so that the 0 expected after the reload shows that the level's money
        // was really dropped.
        Game().playerData.sessionCollectable = 12;
        Tap(test::paths::PauseButton);
        ASSERT_TRUE(PanelManager::IsPanelActive<PausePanel>(engine)) << button;
        Tap(button);
        Frames(2);
        EXPECT_TRUE(PanelManager::IsPanelActive<StartPanel>(engine)) << button;
        // Pausing set the scale to 0. If leaving through these buttons did not restore it, the
        // reloaded level would start frozen.
        EXPECT_EQ(engine.GetTime().TimeScale(), 1.0f) << button;
        EXPECT_FLOAT_EQ(Game().playerData.sessionCollectable, 0) << button;
    }
}

// One sound setting with the master volume expected after continuing. Pausing mutes in both cases,
// so the cases differ only in what comes back.
struct PauseCase {
    const char* name;
    bool soundEnabled;
    float volumeAfterContinue;
};

class Pausing : public GameFlowTest, public ::testing::WithParamInterface<PauseCase> {};

TEST_P(Pausing, FreezesTimeAndMutesThenRestoresTheVolumeOfTheSetting) {
    const PauseCase& c = GetParam();
    LoadLevelBase();
    Game().playerData.soundEnabled = c.soundEnabled;
    // The setting is written straight into the player data, so the mixer is brought in line by
    // hand to give a consistent state before the pause.
    mixer->SetMasterVolume(c.soundEnabled ? 1.0f : 0.0f);
    Frames(1);
    Play();
    Tap(test::paths::PauseButton);
    EXPECT_FLOAT_EQ(engine.GetTime().TimeScale(), 0);
    EXPECT_FLOAT_EQ(mixer->MasterVolume(), 0);
    // Game time is compared over 30 frames as well as the scale, which proves that frames keep
    // running while the game clock stands still.
    const double frozenAt = engine.GetTime().GameTime();
    Frames(30);
    EXPECT_DOUBLE_EQ(engine.GetTime().GameTime(), frozenAt);

    Tap(test::paths::Continue);
    EXPECT_FLOAT_EQ(engine.GetTime().TimeScale(), 1);
    // With sound off the volume must stay at 0. A continue that simply went back to full volume
    // would pass the SoundOn case and fail here.
    EXPECT_FLOAT_EQ(mixer->MasterVolume(), c.volumeAfterContinue);
}

INSTANTIATE_TEST_SUITE_P(Cases, Pausing,
                         ::testing::Values(PauseCase{"SoundOn", true, 1}, PauseCase{"SoundOff", false, 0}),
                         [](const ::testing::TestParamInfo<PauseCase>& testCase) {
                             // The case name becomes part of the test name, and GoogleTest accepts
                             // only letters, digits and underscores there.
                             return std::string(testCase.param.name);
                         });

// The level's money and the chosen explosion together decide which burst is expected; with no
// level money the choice of Coin must have no effect.
struct CompletedCase {
    const char* name;
    float levelMoney;
    LevelCompletedPanel::LevelCompleteExplosion explosion;
    const char* burstShown;  // nullptr: none
};

class LevelCompletedShow : public GameFlowTest, public ::testing::WithParamInterface<CompletedCase> {};

TEST_P(LevelCompletedShow, BurstsLevelMoneyIntoTheCounterOrRefreshesItAtOnce) {
    const CompletedCase& c = GetParam();
    LoadLevelBase();
    PanelOf<LevelCompletedPanel>().levelCompleteExplosion = c.explosion;
    Frames(1);
    Play();
    Game().playerData.totalCollectable = 300;
    Game().playerData.sessionCollectable = c.levelMoney;
    // A text the game would not write itself. In the case without a burst, finding "300"
    // afterwards proves that the counter was redrawn and did not just happen to be right.
    Element(test::paths::CounterText).GetComponent<Text>()->SetText("stale");

    Game().LevelCompleted();
    Frames(1);

    EXPECT_NE(dynamic_cast<LevelCompletedPanel*>(Manager().CurrentPanel()), nullptr);
    const std::string shown = c.burstShown ? c.burstShown : "";
    // Both emitters are checked in every case, so the coin case also proves that the money burst
    // stays off, and the reverse.
    EXPECT_EQ(Active(test::paths::MoneyBurst), shown == test::paths::MoneyBurst);
    EXPECT_EQ(Active(test::paths::CoinBurst), shown == test::paths::CoinBurst);
    if (c.burstShown) {
        EXPECT_NE(Emitter(c.burstShown).BurstId(), 0u);
        EXPECT_EQ(Emitter(c.burstShown).Attractor().Get(), &Element(test::paths::MoneyTarget))
            << "the sprites fly to the top bar's collectable target";
    } else {
        EXPECT_FALSE(Bursting());
        EXPECT_EQ(Element(test::paths::CounterText).GetComponent<Text>()->GetText(), "300");
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LevelCompletedShow,
    ::testing::Values(CompletedCase{"NoLevelMoney", 0, LevelCompletedPanel::LevelCompleteExplosion::Coin,
                                    nullptr},
                      CompletedCase{"CoinBurst", 35, LevelCompletedPanel::LevelCompleteExplosion::Coin,
                                    test::paths::CoinBurst},
                      CompletedCase{"MoneyBurst", 35, LevelCompletedPanel::LevelCompleteExplosion::Money,
                                    test::paths::MoneyBurst}),
    [](const ::testing::TestParamInfo<CompletedCase>& testCase) { return std::string(testCase.param.name); });

TEST_F(GameFlowTest, TheBackdropFadesInToNinetyPercentBlackOverASecond) {
    Start();
    Play();
    Game().LevelCompleted();
    Image* backdrop = Element("Level Completed Panel").GetComponent<Image>();
    ASSERT_NE(backdrop, nullptr);
    EXPECT_EQ(backdrop->Color(), UiColor::Clear());
    Seconds(0.5f);
    EXPECT_GT(backdrop->Color().a, 0.05f);
    EXPECT_LT(backdrop->Color().a, 0.85f);
    Seconds(0.6f);
    EXPECT_FLOAT_EQ(backdrop->Color().a, 0.9f);
    EXPECT_FLOAT_EQ(backdrop->Color().r, 0);
}

TEST_F(GameFlowTest, LevelCompletedHappensOnlyFromThePlayPanel) {
    Start();
    // On the start panel the call must be ignored altogether: the panel stays and the tutorial is
    // not marked as played. The same call after the start press stores that mark.
    Game().LevelCompleted();
    EXPECT_NE(dynamic_cast<StartPanel*>(Manager().CurrentPanel()), nullptr);
    EXPECT_FALSE(Game().playerData.tutorialPlayed);

    Play();
    Game().LevelCompleted();
    EXPECT_TRUE(Stored().tutorialPlayed);
    EXPECT_TRUE(Manager().History().empty()) << "the play panel is not pushed";
    EXPECT_FALSE(Active("Game Play Panel"));

    // A second level-end contact changes nothing.
    Frames(30);
    Game().LevelCompleted();
    Frames(1);
    EXPECT_NE(dynamic_cast<LevelCompletedPanel*>(Manager().CurrentPanel()), nullptr);
    EXPECT_FALSE(Bursting());
}

TEST_F(GameFlowTest, NextLevelBanksReportsAndReloadsWithTheNextLevelNumber) {
    Start();
    Game().playerData.totalCollectable = 200;
    Game().playerData.level = 4;
    Play();
    Game().SetCollectable(35, false);
    Game().LevelCompleted();
    // Cleared after the level end, so the single entry found below must come from the next-level
    // tap.
    analytics->Clear();
    // Kept for its address alone. It is compared after the reload and must not be dereferenced
    // then, since its scene has been replaced.
    SceneObject* oldManager = &Manager().Object();

    Tap(test::paths::NextLevel);

    ASSERT_EQ(Events().size(), 1u);
    EXPECT_EQ(Events()[0].event, "level_completed");
    EXPECT_EQ(Events()[0].level, 4) << "reported with the number of the level just played";
    const PlayerData stored = Stored();
    // The 35 earned in the level joins the 200 already banked, giving 235, and the level's own
    // amount goes back to 0 so that it cannot be banked twice.
    EXPECT_FLOAT_EQ(stored.totalCollectable, 235);
    EXPECT_FLOAT_EQ(stored.sessionCollectable, 0);
    EXPECT_EQ(stored.level, 5);
    // The scene was loaded again: a new manager, back on the start panel.
    Frames(1);
    EXPECT_NE(&Manager().Object(), oldManager);
    EXPECT_NE(dynamic_cast<StartPanel*>(Manager().CurrentPanel()), nullptr);
    EXPECT_EQ(Game().playerData.level, 5);
    EXPECT_EQ(Element(test::paths::Level).GetComponent<Text>()->GetText(), "Level 5");
}

TEST_F(GameFlowTest, GameOverReportsTheFailureAndRestartReplaysTheLevelWithoutItsMoney) {
    Start();
    Game().playerData.level = 6;
    Play();
    Game().SetCollectable(50, false);
    analytics->Clear();

    Game().GameOver();
    EXPECT_NE(dynamic_cast<GameOverPanel*>(Manager().CurrentPanel()), nullptr);
    EXPECT_TRUE(Manager().History().empty());
    ASSERT_EQ(Events().size(), 1u);
    EXPECT_EQ(Events()[0].event, "level_failed");
    EXPECT_EQ(Events()[0].level, 6);

    // Read before the tap, so the 50 checked below had reached storage before the restart, and the
    // 0 seen later belongs to the new scene.
    const PlayerData beforeRestart = Stored();
    Tap(test::paths::Restart);
    // The restart itself saves nothing; the new scene's controller starts at 0 level money.
    EXPECT_FLOAT_EQ(beforeRestart.sessionCollectable, 50);
    Frames(1);
    // A failed level is replayed, so the number stays at 6, whereas a completed one moves on by
    // one.
    EXPECT_EQ(Game().playerData.level, 6);
    EXPECT_FLOAT_EQ(Game().playerData.sessionCollectable, 0);
    EXPECT_NE(dynamic_cast<StartPanel*>(Manager().CurrentPanel()), nullptr);
    EXPECT_EQ(engine.Scenes().ActiveSceneName(), Constants::LEVEL_BASE);
}

// The info popup box for texts of different preferred sizes.
class InfoPopupTest : public GameFlowTest {
protected:
    RectTransform& Box() { return *Element(test::paths::InfoPopup).GetComponent<RectTransform>(); }
    Text& Label() { return *Element(test::paths::InfoText).GetComponent<Text>(); }
};

// 100 wide would give 150, so the minimum of 400 applies, while 500 gives 750. The minimum
// therefore wins for texts narrower than about 267. Heights are doubled with no minimum seen here:
// 30 to 60 and 40 to 80.
TEST(InfoPopupSizeTest, BoxIsHalfAsWideAgainWithAMinimumAndTwiceAsTall) {
    EXPECT_EQ(InfoTextPopup::BoxSizeFor(100, 30), (Vec2{400, 60}));
    EXPECT_EQ(InfoTextPopup::BoxSizeFor(500, 40), (Vec2{750, 80}));
}

TEST_F(InfoPopupTest, TheBoxFitsTheTextWithAMinimumWidth) {
    Start();
    float shortWidth = 0;
    for (const char* text : {"Hi", "A much longer line of information for the player", "Two\nlines"}) {
        PanelManager::AskInfoText(engine, text, 2);
        // The expected size is worked out from the label's own measurements after the text is set,
        // so the test does not depend on the font's metrics. The check for a positive width keeps
        // an unmeasured text from passing on the minimum alone.
        const float width = Label().PreferredWidth();
        const float height = Label().PreferredHeight();
        ASSERT_GT(width, 0);
        EXPECT_EQ(Label().GetText(), text);
        const Vec2 expected = InfoTextPopup::BoxSizeFor(width, height);
        EXPECT_FLOAT_EQ(Box().Size().x, expected.x) << text;
        EXPECT_FLOAT_EQ(Box().Size().y, expected.y) << text;
        // Keeps the width of the first text, "Hi", for the check on the minimum after the loop.
        if (shortWidth == 0) shortWidth = Box().Size().x;
    }
    EXPECT_FLOAT_EQ(shortWidth, 400) << "the short text gets the minimum";
    EXPECT_GT(Label().PreferredHeight(), 0);
}

// The pause holds the time scale at 0, so a popup counting game time would stay up for good. The
// checks at 0.9 and 1.1 seconds bracket the one-second duration.
TEST_F(InfoPopupTest, HidesAfterItsDurationInRealTimeEvenWhileTimeStandsStill) {
    Start();
    Play();
    Tap(test::paths::PauseButton);
    ASSERT_FLOAT_EQ(engine.GetTime().TimeScale(), 0);
    PanelManager::AskInfoText(engine, "Paused", 1.0f);
    EXPECT_TRUE(Active(test::paths::InfoPopup));
    Seconds(0.9f);
    EXPECT_TRUE(Active(test::paths::InfoPopup));
    Seconds(0.2f);
    EXPECT_FALSE(Active(test::paths::InfoPopup));
}

// The first text would hide at 1.0 seconds and the second, asked for at 0.5, at 1.5. The check at
// 1.2 falls between the two and fails if the first timer is still running; by 1.6 the popup must
// be gone.
TEST_F(InfoPopupTest, ASecondTextReplacesTheFirstAndOnlyTheLastHideCounts) {
    Start();
    PanelManager::AskInfoText(engine, "First", 1.0f);
    Seconds(0.5f);
    PanelManager::AskInfoText(engine, "Second", 1.0f);
    Seconds(0.7f);
    EXPECT_TRUE(Active(test::paths::InfoPopup)) << "the first hide was cancelled";
    EXPECT_EQ(Label().GetText(), "Second");
    Seconds(0.4f);
    EXPECT_FALSE(Active(test::paths::InfoPopup));
}

TEST_F(InfoPopupTest, WithoutAPopupTheAskIsLogged) {
    // The scene's build function creates nothing, so there is no popup to receive the text and the
    // request has to end in a logged error.
    engine.Scenes().RegisterScene("Empty", [](Engine&) {});
    engine.Scenes().LoadScene("Empty");
    PanelManager::AskInfoText(engine, "Nobody hears this", 1);
    EXPECT_TRUE(log.ContainsError("AskInfoText: no InfoTextPopup among the panels"));
}

}  // namespace
}  // namespace epoch

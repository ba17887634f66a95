/*
 * Covers the top bar's money counter and its flying images, the settings panel, the recording hand
 * and the fitting of the interface to the safe area. In the flight tests a pickup goes through
 * Collect, an image flies to the counter, and the money is credited and saved only on arrival, so
 * the checks depend on how many frames have run. The settings tests tap the real buttons and
 * compare the picture, the mixer and the stored record. Most tests use the shipped interface; the
 * safe area fitter's own tests build a bare engine and canvas.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "feedback/VeltoExtensions.h"
#include "platform/camera/Camera.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "tests/ui/ScreenFixture.h"
#include "ui/RecordingPanel.h"
#include "ui/SafeAreaFitter.h"
#include "ui/SettingsPanel.h"
#include "ui/StartPanel.h"
#include "ui/TopPanel.h"

namespace epoch {
namespace {

class TopBarTest : public test::ScreenFixture {
protected:
    std::string CounterText() { return Element(test::paths::CounterText).GetComponent<Text>()->GetText(); }
};

// The banked 1500 is written directly and announces nothing; SetCollectable then sets the level's
// 250 and triggers the refresh, which must add both: 1500 + 250 = 1750.
TEST_F(TopBarTest, TheCounterShowsBankedPlusLevelMoneyOnEveryChange) {
    Start();
    Game().playerData.totalCollectable = 1500;
    Game().SetCollectable(250, false);
    EXPECT_EQ(CounterText(), VeltoExtensions::VX_ConvertNumberToString(1750, false));
}

// A main camera at the origin looking down +Z, so that a pickup straight ahead
// is at the middle of the screen.
class FlyInTest : public TopBarTest {
protected:
    void SetUp() override {
        TopBarTest::SetUp();
        // The base fixture's builder is copied before extraBuild is replaced, and the lambda holds
        // that copy. Calling extraBuild from inside itself would never end. As it runs with the
        // scene's build, a reloaded level gets its camera again.
        auto build = extraBuild;
        extraBuild = [build](Engine& e) {
            build(e);
            SceneObject* camera = e.GetWorld().CreateObject("Main Camera");
            camera->SetTag(Camera::MainCameraTag);
            camera->AddComponent<Camera>();
        };
    }
    // Ten units straight ahead of the camera, which projects to the middle of a 1080 by 1920
    // screen: (540, 960).
    SceneObject* Pickup() {
        SceneObject* pickup = engine.GetWorld().CreateObject("Money");
        pickup->GetTransform().SetPosition({0, 0, 10});
        return pickup;
    }
    TopPanel& Top() { return PanelOf<TopPanel>(); }
    float Session() { return Game().playerData.sessionCollectable; }
    float Banked() { return Game().playerData.totalCollectable; }
};

struct IncomeCase {
    const char* name;
    std::optional<float> income;  // none: no "Income" definition
    float credited;
};

class FlyInIncome : public FlyInTest, public ::testing::WithParamInterface<IncomeCase> {};

TEST_P(FlyInIncome, APickupCreditsItsAmountWithIncomeOnceTheImageArrives) {
    const IncomeCase& c = GetParam();
    // The income definition is taken to be the last upgrade. It is changed or removed before
    // Start, so the level loads with the case's value.
    if (c.income)
        upgrades.back()->upgradeValues = {*c.income};
    else
        upgrades.pop_back();
    Start();
    Play();
    SceneObject* pickup = Pickup();
    // The pickup is destroyed during the test, after which the raw pointer must not be used; the
    // handle can still be asked.
    const ObjectHandle pickupHandle(pickup);

    // With false the money goes to the level's session amount instead of the bank, and with true
    // the pickup is used up.
    Game().Collect(pickup, 5, false, true);

    EXPECT_FLOAT_EQ(Session(), 0) << "nothing is credited at pickup";
    ASSERT_EQ(Top().FlightsInProgress(), 1u);
    SceneObject* image = Element("HUD/Top Bar").LastChild();
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->Name(), "Money Image");
    EXPECT_NEAR(image->GetTransform().Position().x, 540, 0.5f)
        << "the image starts where the pickup is on screen";
    EXPECT_NEAR(image->GetTransform().Position().y, 960, 0.5f);
    const ObjectHandle imageHandle(image);
    Frames(1);
    EXPECT_FALSE(pickupHandle) << "the pickup goes at once; its image still flies";
    // One frame and 18 more are about 0.32 s, still in flight; the next 18 bring it to about 0.62
    // s, past the arrival.
    Seconds(0.3f);
    EXPECT_FLOAT_EQ(Session(), 0);
    Seconds(0.3f);
    EXPECT_FLOAT_EQ(Session(), c.credited);
    EXPECT_FLOAT_EQ(Stored().sessionCollectable, c.credited);
    EXPECT_EQ(Top().FlightsInProgress(), 0u);
    // Arrived images are kept for later flights, not destroyed. The handle confirms that before
    // the raw pointer is used in the next line.
    ASSERT_TRUE(imageHandle);
    EXPECT_FALSE(image->ActiveSelf()) << "the image is hidden on arrival";
    Seconds(1);
    EXPECT_FLOAT_EQ(Session(), c.credited) << "credited once";
}

// The images are copied at the level's load: pickups fly them, an image that has
// arrived flies a later pickup's money from that pickup's place on screen, and no
// pickup copies one in play.
TEST_F(FlyInTest, KeptImagesFlyEveryPickupAndArrivedOnesFlyAgain) {
    Start();
    Play();
    SceneObject& bar = Element("HUD/Top Bar");
    // Counted after the load, so the hidden images kept for flights are already included.
    const int children = bar.ChildCount();
    // Walks the bar's children afresh at each call and counts an image as flying when its own
    // switch is on; the kept ones have the same name but are off.
    auto flying = [&bar] {
        std::vector<SceneObject*> images;
        for (int i = 0; i < bar.ChildCount(); ++i)
            if (bar.Child(i)->Name() == "Money Image" && bar.Child(i)->ActiveSelf())
                images.push_back(bar.Child(i));
        return images;
    };
    EXPECT_TRUE(flying().empty()) << "the kept images wait hidden";
    Game().Collect(Pickup(), 5, false, true);
    const std::vector<SceneObject*> first = flying();
    ASSERT_EQ(first.size(), 1u);
    // Six frames are far less than a flight, so the second pickup finds the first image still in
    // use and must take another.
    Frames(6);
    Game().Collect(Pickup(), 8, false, true);
    ASSERT_EQ(flying().size(), 2u);
    Seconds(0.6f);
    ASSERT_EQ(Top().FlightsInProgress(), 0u);
    EXPECT_TRUE(flying().empty()) << "hidden on arrival";
    SceneObject* pickup = Pickup();
    // One unit to the right at the same depth lands right of the middle. An image that flew from
    // its old place would start at 540 and fail the check below.
    pickup->GetTransform().SetPosition(pickup->GetTransform().Position() + Vec3{1, 0, 0});
    Game().Collect(pickup, 2, false, true);
    const std::vector<SceneObject*> third = flying();
    ASSERT_EQ(third.size(), 1u);
    EXPECT_GT(third[0]->GetTransform().Position().x, 540.5f) << "from the new pickup's place";
    Seconds(0.6f);
    EXPECT_FLOAT_EQ(Session(), 15);
    // No frame runs between these six, so none can arrive and free its image. Four kept images are
    // taken and two are copied, which gives the two extra children. The session ends at 5 + 8 + 2
    // = 15, then 15 + 6 = 21.
    for (int i = 0; i < 6; ++i) Game().Collect(Pickup(), 1, false, true);
    EXPECT_EQ(flying().size(), 6u) << "more at once than were kept: two more are copied";
    EXPECT_EQ(bar.ChildCount(), children + 2);
    Seconds(0.6f);
    EXPECT_FLOAT_EQ(Session(), 21);
}

// The expected credits for a pickup of 5 fit amount + income - 1: income 1 gives 5 and income 3
// gives 7. Without a definition the result is 3, what the same sum gives for an income of -1.
INSTANTIATE_TEST_SUITE_P(Cases, FlyInIncome,
                         ::testing::Values(IncomeCase{"IncomeOne", 1.0f, 5},
                                           IncomeCase{"IncomeThree", 3.0f, 7},
                                           IncomeCase{"NoIncomeDefinition", std::nullopt, 3}),
                         [](const ::testing::TestParamInfo<IncomeCase>& testCase) {
                             return std::string(testCase.param.name);
                         });

// The flights start six frames apart. After 27 more frames the first has flown 33 and has arrived,
// while the second has flown 27 and has not; six more bring the second to 33. A change to the
// flight's length has to stay between those two counts or these waits must change too.
TEST_F(FlyInTest, TwoPickupsFlyTwoImagesThatEachCreditTheirOwnAmount) {
    Start();
    Play();
    Game().Collect(Pickup(), 5, false, true);
    Frames(6);
    Game().Collect(Pickup(), 8, false, true);
    EXPECT_EQ(Top().FlightsInProgress(), 2u);
    Seconds(0.45f);
    EXPECT_FLOAT_EQ(Session(), 5);
    Seconds(0.1f);
    EXPECT_FLOAT_EQ(Session(), 13);
}

TEST_F(FlyInTest, BankedCreditsGoToTheBankAndKeepThePickup) {
    Start();
    Play();
    SceneObject* obstacle = Pickup();
    // A broken level-end obstacle passes income + 1: twice the income is banked.
    Game().Collect(obstacle, Game().GetIncome() + 1, true, false);
    Seconds(0.6f);
    // Income is 1 here, so the amount passed is 2 and the credit is 2 + 1 - 1 = 2, twice the
    // income.
    EXPECT_FLOAT_EQ(Banked(), 2);
    EXPECT_FALSE(obstacle->IsDestroyed());
}

// With onUI selected the credit is made inside Collect, so everything is checked without stepping
// a frame.
TEST_F(FlyInTest, TheCounterModeCreditsAtOnceWithoutAFlight) {
    Start();
    Play();
    Game().moneyCollectSelection = GameController::MoneyCollectSelection::onUI;
    SceneObject* pickup = Pickup();
    Game().Collect(pickup, 5, false, true);
    EXPECT_FLOAT_EQ(Session(), 5);
    EXPECT_EQ(Top().FlightsInProgress(), 0u);
    EXPECT_TRUE(pickup->IsDestroyed());
}

TEST_F(FlyInTest, WithoutATopBarTheMissIsLoggedAndTheMoneyCreditedAtOnce) {
    Start();
    Play();
    auto& panels = Manager()._panels;
    // Only the list entry is removed, not the panel's object, because the list is where Collect
    // looks for the top bar. It is done after Play, so the start itself runs with the full list.
    std::erase_if(panels, [](const ComponentHandle<Panel>& p) { return dynamic_cast<TopPanel*>(p.Get()); });
    Game().Collect(Pickup(), 5, false, true);
    EXPECT_TRUE(log.ContainsError("Collect: no TopPanel among the panels"));
    EXPECT_FLOAT_EQ(Session(), 5);
}

// Ten frames leave the image in mid-flight when its scene is replaced. The second that follows is
// longer than a flight, so a credit that outlived the scene would show up in the session amount or
// the stored record.
TEST_F(FlyInTest, ImagesInFlightWhenTheSceneGoesCreditNothing) {
    Start();
    Play();
    Game().Collect(Pickup(), 5, false, true);
    Frames(10);
    LoadLevelBase();
    Seconds(1);
    EXPECT_FLOAT_EQ(Session(), 0);
    EXPECT_FLOAT_EQ(Stored().sessionCollectable, 0);
    EXPECT_EQ(Top().FlightsInProgress(), 0u);
}

TEST_F(FlyInTest, WithoutAMainCameraTheImageStartsAtTheScreenCentre) {
    Start();
    engine.GetWorld().Destroy(engine.GetWorld().FindByName("Main Camera"));
    // Lets the destruction take effect before the pickup is collected.
    Frames(1);
    Play();
    Game().Collect(Pickup(), 5, false, true);
    EXPECT_TRUE(log.ContainsError("TopPanel: no main camera; money images start at the screen centre"));
    Seconds(0.6f);
    EXPECT_FLOAT_EQ(Session(), 5);
}

class SettingsTest : public test::ScreenFixture {
protected:
    std::string Picture(const char* path) { return Element(path).GetComponent<Image>()->Picture(); }
};

// Frames still run while the time scale is 0, which is why the close button can be tapped; only
// game time must not advance over the twenty frames.
TEST_F(SettingsTest, OpenedFromTheStartPanelTimeStandsStillUntilClosed) {
    Start();
    Tap(test::paths::SettingsButton);
    EXPECT_FLOAT_EQ(engine.GetTime().TimeScale(), 0);
    const double frozenAt = engine.GetTime().GameTime();
    Frames(20);
    EXPECT_DOUBLE_EQ(engine.GetTime().GameTime(), frozenAt);
    Tap(test::paths::Close);
    EXPECT_FLOAT_EQ(engine.GetTime().TimeScale(), 1);
    EXPECT_NE(dynamic_cast<StartPanel*>(Manager().CurrentPanel()), nullptr);
}

// A safe area that changes in play (a turned phone, a resized window): the frames'
// own layout passes put every shown rectangle in the new area, and the top bar's
// button answers a press where it is drawn now, not where it was.
TEST_F(SettingsTest, AChangedSafeAreaMovesTheShownInterfaceAtTheNextFrames) {
    Start();
    SceneObject& settings = Element(test::paths::SettingsButton);
    // Reads the transform's stored position and not ScreenPosition, so the check itself cannot
    // bring an outdated layout up to date.
    auto expectAt = [&settings](float x, float y) {
        const Vec3 at = settings.GetTransform().Position();
        EXPECT_NEAR(at.x, x, 1e-2f);
        EXPECT_NEAR(at.y, y, 1e-2f);
    };
    // Full screen: the button's right middle 40 in from the right edge, 100 below the top.
    expectAt(1040, 1820);

    // Y counts upwards, so the area's top is at 120 + 1680 = 1800 and the button, 100 below it,
    // moves from 1820 to 1700. The width is unchanged and x stays at 1040.
    engine.Device().SetSafeArea({0, 120, 1080, 1680});  // 120 off the top and the bottom
    Frames(2);
    // Read as the frames left them, before any query syncs anything.
    expectAt(1040, 1700);
    std::vector<SceneObject*> shown{&Manager().Object()};
    // The list grows while it is walked, which visits the shown tree level by level. An index is
    // used because push_back may move the storage and would invalidate iterators.
    for (std::size_t i = 0; i < shown.size(); ++i) {
        SceneObject* object = shown[i];
        for (int c = 0; c < object->ChildCount(); ++c)
            if (object->Child(c)->ActiveInHierarchy()) shown.push_back(object->Child(c));
    }
    // Every position is saved before the first ScreenPosition call below. Asking one rectangle
    // might update others, and a layout the frames had missed would then go unnoticed.
    std::vector<Vec3> placed;
    for (SceneObject* object : shown) placed.push_back(object->GetTransform().Position());
    for (std::size_t i = 0; i < shown.size(); ++i) {
        if (auto* rect = shown[i]->GetComponent<RectTransform>()) {
            EXPECT_EQ(rect->ScreenPosition(), Vec2(placed[i].x, placed[i].y)) << shown[i]->Name();
        }
    }

    bot.Press(965, 1820);  // where it was: nothing there now
    bot.ReleaseAt(965, 1820);
    Frames(2);
    // A time scale still at 1 shows that the settings panel, which stops time, did not open.
    EXPECT_FLOAT_EQ(engine.GetTime().TimeScale(), 1);
    bot.Press(965, 1700);
    bot.ReleaseAt(965, 1700);
    Frames(2);
    EXPECT_FLOAT_EQ(engine.GetTime().TimeScale(), 0);  // the settings panel is open
}

// The setting is followed through the mixer, the stored record and the button. The reload then
// builds new panels, so a picture showing "off" can only have come from the record. Sound is
// turned on again at the end to check the other direction as well.
TEST_F(SettingsTest, SoundOffMutesAtOnceAndStaysOffAfterAReload) {
    Start();
    ASSERT_TRUE(Game().playerData.soundEnabled);
    Tap(test::paths::SettingsButton);
    EXPECT_EQ(Picture(test::paths::SoundButton), "ui/toggle_on");
    EXPECT_TRUE(Active(test::paths::SoundOn));
    EXPECT_FALSE(Active(test::paths::SoundOff));

    Tap(test::paths::SoundButton);
    EXPECT_FLOAT_EQ(mixer->MasterVolume(), 0);
    EXPECT_FALSE(Stored().soundEnabled);
    EXPECT_EQ(Picture(test::paths::SoundButton), "ui/toggle_off");
    EXPECT_FALSE(Active(test::paths::SoundOn));
    EXPECT_TRUE(Active(test::paths::SoundOff));

    LoadLevelBase();
    Frames(1);
    EXPECT_FLOAT_EQ(mixer->MasterVolume(), 0);
    Tap(test::paths::SettingsButton);
    EXPECT_EQ(Picture(test::paths::SoundButton), "ui/toggle_off") << "the toggle is set from the record";
    Tap(test::paths::SoundButton);
    EXPECT_FLOAT_EQ(mixer->MasterVolume(), 1);
    EXPECT_TRUE(Stored().soundEnabled);
    EXPECT_EQ(Picture(test::paths::SoundButton), "ui/toggle_on");
}

TEST_F(SettingsTest, VibrationFlipsInTheRecordAndOnTheButton) {
    Start();
    ASSERT_TRUE(Game().playerData.vibrationEnabled);
    Tap(test::paths::SettingsButton);
    Tap(test::paths::VibrationButton);
    EXPECT_FALSE(Stored().vibrationEnabled);
    EXPECT_EQ(Picture(test::paths::VibrationButton), "ui/toggle_off");
    EXPECT_FLOAT_EQ(mixer->MasterVolume(), 1) << "vibration leaves the sound alone";
    Tap(test::paths::VibrationButton);
    EXPECT_TRUE(Stored().vibrationEnabled);
    EXPECT_EQ(Picture(test::paths::VibrationButton), "ui/toggle_on");
}

class RecordingHandTest : public test::ScreenFixture {
protected:
    // The mask and the mode are set between the load and the first frame, which is when the panels
    // are initialised and the start panel switches the hand on.
    void StartWithHand(bool always) {
        LoadLevelBase();
        auto& hand = PanelOf<RecordingPanel>();
        hand.activationPanels = {Panel::SidePanels::StartPanel};
        hand.showHandAlways = always;
        Frames(1);
    }
    Vec3 HandAt() { return Element(test::paths::Hand).GetTransform().Position(); }
    Image& HandImage() { return *Element(test::paths::Hand).GetComponent<Image>(); }
};

// Uses the interface as shipped, without StartWithHand, so the panel's own mask applies even
// though the start panel is showing.
TEST_F(RecordingHandTest, IsOffWhenItsFirstMaskSelectsNothing) {
    Start();
    EXPECT_FALSE(Active("Recording Hand"));
}

TEST_F(RecordingHandTest, ShownAlwaysItFollowsThePointerAndSwapsToTheTapPicture) {
    StartWithHand(true);
    bot.MoveTo(300, 400);
    Frames(1);
    // The hand is drawn 20 right of and 30 below the pointer: (300, 400) gives (320, 370), and the
    // press at (500, 200) gives (520, 170).
    EXPECT_NEAR(HandAt().x, 320, 1e-3f);
    EXPECT_NEAR(HandAt().y, 370, 1e-3f);
    bot.Press(500, 200);
    Frames(1);
    EXPECT_NEAR(HandAt().x, 520, 1e-3f);
    EXPECT_NEAR(HandAt().y, 170, 1e-3f);
    EXPECT_EQ(HandImage().Picture(), "ui/hand_tap");
    bot.Release();
    Frames(1);
    EXPECT_EQ(HandImage().Picture(), "ui/hand");
}

// Hiding works through the image's own switch while the object stays active, so its position can
// be read even when nothing is drawn. The frame of the press shows the hand where it was; the next
// one takes it to the pointer plus the offset, (350, 420) to (370, 390).
TEST_F(RecordingHandTest, OtherwiseItShowsWhilePressedAndMovesFromTheSecondFrame) {
    StartWithHand(false);
    bot.MoveTo(100, 100);
    Frames(1);
    EXPECT_FALSE(HandImage().Enabled()) << "hidden without a press";
    const Vec3 before = HandAt();
    bot.Press(300, 400);
    Frames(1);
    EXPECT_TRUE(HandImage().Enabled());
    EXPECT_NEAR(HandAt().x, before.x, 1e-3f) << "it does not move on the frame the press begins";
    bot.MoveTo(350, 420);
    Frames(1);
    EXPECT_NEAR(HandAt().x, 370, 1e-3f);
    EXPECT_NEAR(HandAt().y, 390, 1e-3f);
    bot.Release();
    Frames(2);
    EXPECT_FALSE(HandImage().Enabled());
}

struct SafeAreaCase {
    const char* name;
    int width;
    int height;
    // In pixels from the screen's bottom left corner, while min and max are the same area as
    // fractions of the screen.
    PixelRect safe;
    Vec2 min;
    Vec2 max;
};

// Needs no game or interface, so it builds its own engine for each case.
class SafeArea : public ::testing::TestWithParam<SafeAreaCase> {};

TEST_P(SafeArea, AnchorsCoverTheSafeArea) {
    const SafeAreaCase& c = GetParam();
    Engine engine;
    engine.Device().SetScreenSize(c.width, c.height);
    engine.Device().SetSafeArea(c.safe);
    engine.Scenes().RegisterScene("S", [](Engine&) {});
    engine.Scenes().LoadScene("S");
    SceneObject* canvas = engine.GetWorld().CreateObject("Canvas");
    canvas->AddComponent<Canvas>();
    SceneObject* area = engine.GetWorld().CreateObject("Safe Area", canvas);
    auto* rect = area->AddComponent<RectTransform>();
    rect->SetAnchors({0, 0}, {1, 1});
    rect->SetSizeDelta({0, 0});
    // The fit happens as the component is added: no frame is stepped before the anchors are read.
    // With a size delta of zero the rectangle is exactly what the anchors span, so ScreenRect must
    // give back the safe area in pixels.
    area->AddComponent<SafeAreaFitter>();
    EXPECT_NEAR(rect->AnchorMin().x, c.min.x, 1e-6f);
    EXPECT_NEAR(rect->AnchorMin().y, c.min.y, 1e-6f);
    EXPECT_NEAR(rect->AnchorMax().x, c.max.x, 1e-6f);
    EXPECT_NEAR(rect->AnchorMax().y, c.max.y, 1e-6f);
    const PixelRect onScreen = rect->ScreenRect();
    EXPECT_NEAR(onScreen.x, c.safe.x, 0.01f);
    EXPECT_NEAR(onScreen.y, c.safe.y, 0.01f);
    EXPECT_NEAR(onScreen.width, c.safe.width, 0.01f);
    EXPECT_NEAR(onScreen.height, c.safe.height, 0.01f);
}

// Each anchor is an edge divided by the screen's size. For the tall phone the bottom is 90 / 2340
// and the top (90 + 2160) / 2340 = 2250 / 2340; in landscape the sides are 132 / 2340 and (132 +
// 2076) / 2340 = 2208 / 2340.
INSTANTIATE_TEST_SUITE_P(
    Cases, SafeArea,
    ::testing::Values(
        SafeAreaCase{"WholeScreen", 1080, 1920, {0, 0, 1080, 1920}, {0, 0}, {1, 1}},
        SafeAreaCase{"TallPhone", 1080, 2340, {0, 90, 1080, 2160}, {0, 90.0f / 2340}, {1, 2250.0f / 2340}},
        SafeAreaCase{"Landscape", 2340, 1080, {132, 0, 2076, 1080}, {132.0f / 2340, 0}, {2208.0f / 2340, 1}}),
    [](const ::testing::TestParamInfo<SafeAreaCase>& testCase) { return std::string(testCase.param.name); });

// A window resized or a phone turned after the fit: the next frame fits the new safe area.
TEST(SafeAreaFitterTest, FollowsTheSafeAreaWhenTheScreenChanges) {
    Engine engine;
    engine.Device().SetScreenSize(1080, 2340);
    engine.Device().SetSafeArea({0, 90, 1080, 2160});
    engine.Scenes().RegisterScene("S", [](Engine&) {});
    engine.Scenes().LoadScene("S");
    SceneObject* canvas = engine.GetWorld().CreateObject("Canvas");
    canvas->AddComponent<Canvas>();
    SceneObject* area = engine.GetWorld().CreateObject("Safe Area", canvas);
    auto* rect = area->AddComponent<RectTransform>();
    rect->SetSizeDelta({0, 0});
    area->AddComponent<SafeAreaFitter>();
    engine.StepFrames(1);
    EXPECT_NEAR(rect->AnchorMin().y, 90.0f / 2340, 1e-6f);

    // Size and area change together before the one frame that refits. The new area starts at the
    // bottom and leaves 80 pixels at the top, so the upper anchor becomes 1200 / 1280 = 0.9375.
    engine.Device().SetScreenSize(720, 1280);
    engine.Device().SetSafeArea({0, 0, 720, 1200});
    engine.StepFrames(1);
    EXPECT_NEAR(rect->AnchorMin().y, 0.0f, 1e-6f);
    EXPECT_NEAR(rect->AnchorMax().y, 1200.0f / 1280, 1e-6f);
    const PixelRect onScreen = rect->ScreenRect();
    EXPECT_NEAR(onScreen.height, 1200, 0.01f);
    EXPECT_NEAR(onScreen.width, 720, 0.01f);
}

TEST(SafeAreaFitterTest, AnObjectWithoutARectangleIsLogged) {
    // Declared before the engine so that it is destroyed after it; the engine's log holds a plain
    // pointer to it.
    CapturingLogSink sink;
    Engine engine;
    engine.GetLog().SetSink(&sink);
    engine.Scenes().RegisterScene("S", [](Engine&) {});
    engine.Scenes().LoadScene("S");
    engine.GetWorld().CreateObject("Plain")->AddComponent<SafeAreaFitter>();
    EXPECT_TRUE(sink.ContainsError("SafeAreaFitter: \"Plain\" has no interface rectangle"));
}

}  // namespace
}  // namespace epoch

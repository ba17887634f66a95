// The window's mouse, touch, keys and focus, fed to the engine as a player would.
#include <gtest/gtest.h>

#include <vector>

#include "app/frontend/FrontendSession.h"
#include "app/frontend/SdlInputFeed.h"
#include "platform/input/Input.h"
#include "tests/frontend/SceneFixture.h"

namespace epoch {
namespace {

// SDL_Event is a union, so only the member that matches the type may be filled: motion for a move,
// button for a press or release. The left button is the one pressed, and which stays 0, an
// ordinary mouse, unless a test passes SDL_TOUCH_MOUSEID.
SDL_Event Mouse(Uint32 type, int x, int y, Uint32 which = 0) {
    SDL_Event e{};
    e.type = type;
    if (type == SDL_MOUSEMOTION) {
        e.motion.x = x;
        e.motion.y = y;
        e.motion.which = which;
    } else {
        e.button.x = x;
        e.button.y = y;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.which = which;
    }
    return e;
}

// SDL gives touch positions as fractions of the window from 0 to 1, with y growing downwards,
// unlike the whole window pixels of Mouse.
SDL_Event Finger(Uint32 type, SDL_FingerID id, float x, float y) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.fingerId = id;
    e.tfinger.x = x;
    e.tfinger.y = y;
    return e;
}

SDL_Event Window(Uint8 what) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = what;
    return e;
}

SDL_Event Key(SDL_Keycode key) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = key;
    return e;
}

// Records the app-pause notifications the engine sends.
class PauseProbe : public Component {
public:
    EPOCH_COMPONENT(PauseProbe)
    std::vector<bool> seen;

protected:
    // Appending each notice lets a test check both the number of notices and their order.
    void OnAppPause(bool paused) override { seen.push_back(paused); }
};

class InputFeedTest : public ::testing::Test {
protected:
    InputFeedTest() : input(Input::Of(scene.engine)), feed(input) {
        // A high-density screen: the window is half the drawable's size.
        feed.SetSizes(270, 480, 540, 960);
    }
    // Events handed to the feed are checked only after a tick, because the down and up flags of
    // Input belong to a single frame.
    void Frame() { scene.engine.Tick(1.0f / 60); }

    // The order of these members matters: input refers into the scene's engine and feed is built
    // on input, so scene must be constructed first and destroyed last.
    test::SceneFixture scene{540, 960};
    Input& input;
    SdlInputFeed feed;
};

TEST_F(InputFeedTest, MouseDragBecomesThePrimaryPointerInDrawablePixelsFromTheBottom) {
    ASSERT_TRUE(feed.Handle(Mouse(SDL_MOUSEBUTTONDOWN, 0, 0)));
    Frame();
    EXPECT_TRUE(input.GetPointerDown());
    // The top-left window pixel's centre, two drawable pixels a side.
    EXPECT_EQ(input.PointerPosition(), Vec2(1, 959));

    // The pixel's centre is scaled by two: 134.5 * 2 = 269, and 239.5 * 2 = 479 from the top,
    // which is 960 - 479 = 481 from the bottom.
    feed.Handle(Mouse(SDL_MOUSEMOTION, 134, 239));
    Frame();
    EXPECT_TRUE(input.GetPointer());
    EXPECT_EQ(input.PointerPosition(), Vec2(269, 481));

    // No motion event precedes this release, so the final position has to come from the release
    // itself: 269.5 * 2 = 539 and 960 - 479.5 * 2 = 1.
    feed.Handle(Mouse(SDL_MOUSEBUTTONUP, 269, 479));
    Frame();
    EXPECT_TRUE(input.GetPointerUp());
    EXPECT_EQ(input.PointerPosition(), Vec2(539, 1));
}

TEST_F(InputFeedTest, AGameColumnInAWideWindowTakesPointersRelativeToIt) {
    feed.SetSizes(1920, 1080, 1920, 1080);
    const FrontendSession::GameColumn column = FrontendSession::ColumnFor(1920, 1080);
    // The origin is taken off the x position: the pixel centre 656.5 less the column's 656 leaves
    // 0.5.
    feed.SetGameOrigin(column.x);
    feed.Handle(Mouse(SDL_MOUSEBUTTONDOWN, column.x, 1079));
    Frame();
    EXPECT_EQ(input.PointerPosition(), Vec2(0.5f, 0.5f)) << "the column's bottom-left pixel";
}

TEST(FrontendSessionColumn, WideWindowsShowThePortraitGameCentredAtFullHeight) {
    struct Case {
        int width, height, x, columnWidth;
    };
    // When the window is wider than 9:16 the width is height * 9 / 16 rounded down, and x is half
    // the rest, also rounded down. For 3840x2160 that is 1215, and (3840 - 1215) / 2 = 1312.5
    // gives 1312.
    const Case cases[] = {
        {540, 960, 0, 540},      // the phone's shape: all of it
        {320, 480, 25, 270},     // 2:3 is wider than 9:16
        {300, 960, 0, 300},      // narrower than 9:16: all of it
        {1920, 1080, 656, 607},  // 607 = 1080 * 9 / 16, centred
        {3840, 2160, 1312, 1215}, {960, 960, 210, 540},
    };
    for (const Case& c : cases) {
        const FrontendSession::GameColumn column = FrontendSession::ColumnFor(c.width, c.height);
        EXPECT_EQ(column.x, c.x) << c.width << "x" << c.height;
        EXPECT_EQ(column.width, c.columnWidth) << c.width << "x" << c.height;
        EXPECT_LE(column.x + column.width, c.width);
    }
}

TEST_F(InputFeedTest, MouseEventsMadeUpFromTouchesAreIgnored) {
    // SDL can send a mouse event alongside a touch. Taking both would feed one finger in twice, so
    // Handle has to refuse the copy.
    EXPECT_FALSE(feed.Handle(Mouse(SDL_MOUSEBUTTONDOWN, 10, 10, SDL_TOUCH_MOUSEID)));
    EXPECT_FALSE(feed.Handle(Mouse(SDL_MOUSEMOTION, 20, 20, SDL_TOUCH_MOUSEID)));
    Frame();
    EXPECT_FALSE(input.GetPointer());
}

TEST_F(InputFeedTest, FingersTakeTheLowestFreeIdSoTheFirstOneSteers) {
    // 0.25 * 540 = 135 across, and (1 - 0.75) * 960 = 240 up from the bottom.
    feed.Handle(Finger(SDL_FINGERDOWN, 77, 0.25f, 0.75f));
    Frame();
    ASSERT_TRUE(input.GetPointerDown());
    EXPECT_EQ(input.PointerPosition(), Vec2(135, 240));

    // With multi-touch off the first finger must still steer: the position checked below is finger
    // 77's, not 486, 864 where finger 78 lands. The feed goes on counting both fingers.
    scene.engine.Device().SetMultiTouchEnabled(false);
    feed.Handle(Finger(SDL_FINGERDOWN, 78, 0.9f, 0.1f));    // a second finger: pointer 1
    feed.Handle(Finger(SDL_FINGERMOTION, 77, 0.5f, 0.5f));  // the first one drags on
    Frame();
    EXPECT_EQ(input.PointerPosition(), Vec2(270, 480));
    EXPECT_EQ(feed.FingersDown(), 2);

    feed.Handle(Finger(SDL_FINGERUP, 77, 0.5f, 0.5f));
    Frame();
    EXPECT_TRUE(input.GetPointerUp());
    // Finger 78 is still pointer 1; a new finger takes the freed id 0 and steers.
    feed.Handle(Finger(SDL_FINGERDOWN, 79, 0.1f, 0.9f));
    Frame();
    EXPECT_TRUE(input.GetPointerDown());
    // Compared with a tolerance because 0.1 and 0.9 have no exact float value.
    EXPECT_NEAR(input.PointerPosition().x, 54, 1e-3f);
    EXPECT_NEAR(input.PointerPosition().y, 96, 1e-3f);
    EXPECT_FALSE(feed.Handle(Finger(SDL_FINGERUP, 1234, 0, 0))) << "a finger never seen going down";
}

TEST_F(InputFeedTest, ReleaseAllLiftsAHeldDragWhereItIs) {
    feed.Handle(Mouse(SDL_MOUSEBUTTONDOWN, 100, 100));
    Frame();
    // No event brings a position here, so the release must reuse the last one: 100.5 * 2 = 201 and
    // 960 - 201 = 759.
    feed.ReleaseAll();
    Frame();
    EXPECT_TRUE(input.GetPointerUp());
    EXPECT_EQ(input.PointerPosition(), Vec2(201, 759));
    EXPECT_FALSE(feed.MouseHeld());
}

TEST(FrontendSessionEvents, EscapeAndFocusPauseTheAppOnceAndCloseEndsTheRun) {
    test::SceneFixture scene;
    auto* probe = scene.engine.GetWorld().CreateObject("Probe")->AddComponent<PauseProbe>();
    FrontendSession session(scene.engine, {});
    // Five events give four notices: pause, nothing, resume, pause, resume. Regaining focus
    // resumes even though Escape began the pause, and the last Escape resumes without focus having
    // come back.
    session.HandleEvent(Key(SDLK_ESCAPE));
    session.HandleEvent(Window(SDL_WINDOWEVENT_FOCUS_LOST));  // already paused: no second notice
    session.HandleEvent(Window(SDL_WINDOWEVENT_FOCUS_GAINED));
    session.HandleEvent(Window(SDL_WINDOWEVENT_FOCUS_LOST));
    session.HandleEvent(Key(SDLK_ESCAPE));
    EXPECT_EQ(probe->seen, (std::vector<bool>{true, false, true, false}));
    EXPECT_FALSE(session.Paused());
    EXPECT_FALSE(session.QuitRequested());
    session.HandleEvent(Window(SDL_WINDOWEVENT_CLOSE));
    EXPECT_TRUE(session.QuitRequested());
}

TEST(FrontendSessionEvents, LosingFocusMidDragReleasesThePointer) {
    test::SceneFixture scene;
    FrontendSession session(scene.engine, {});
    Input& input = Input::Of(scene.engine);
    session.HandleEvent(Mouse(SDL_MOUSEBUTTONDOWN, 5, 5));
    // The press needs a tick of its own, so that the pointer is held before the focus goes.
    scene.engine.Tick(1.0f / 60);
    ASSERT_TRUE(input.GetPointer());
    session.HandleEvent(Window(SDL_WINDOWEVENT_FOCUS_LOST));
    scene.engine.Tick(1.0f / 60);
    EXPECT_TRUE(input.GetPointerUp());
}

}  // namespace
}  // namespace epoch

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/base/Log.h"
#include "platform/input/Input.h"
#include "platform/input/ProgrammableInputSource.h"
#include "platform/scene/Engine.h"

namespace epoch {
namespace {

// One engine with a bot-driven pointer; Frame() runs a frame and describes the
// pointer state: "D" down this frame, "H" held, "U" up this frame, "-" nothing.
class InputTest : public ::testing::Test {
protected:
    InputTest() {
        engine.GetLog().SetSink(&sink);
        engine.Scenes().RegisterScene("Empty", [](Engine&) {});
        engine.Scenes().LoadScene("Empty");
    }

    std::string Frame() {
        engine.Tick(0.1f);
        std::string state;
        if (input.GetPointerDown()) state += "D";
        if (input.GetPointer()) state += "H";
        if (input.GetPointerUp()) state += "U";
        return state.empty() ? "-" : state;
    }
    std::vector<std::string> Frames(int count) {
        std::vector<std::string> states;
        for (int i = 0; i < count; ++i) states.push_back(Frame());
        return states;
    }

    CapturingLogSink sink;
    Engine engine;
    Input& input = Input::Of(engine);
    ProgrammableInputSource& bot = input.AddSource(std::make_unique<ProgrammableInputSource>());
};

TEST_F(InputTest, PressHoldAndReleaseShowOnTheirFramesAndThePositionStays) {
    bot.Press(100, 200);
    EXPECT_EQ(Frame(), "DH");
    EXPECT_EQ(input.PointerPosition(), Vec2(100, 200));
    bot.MoveTo(150, 220);
    EXPECT_EQ(Frame(), "H");
    EXPECT_EQ(input.PointerPosition(), Vec2(150, 220));
    bot.Release();
    EXPECT_EQ(Frame(), "U");
    EXPECT_EQ(Frame(), "-");
    EXPECT_EQ(input.PointerPosition(), Vec2(150, 220));  // stays after the release

    bot.Press(1, 1);
    Frame();
    bot.ReleaseAt(300, 400);
    EXPECT_EQ(Frame(), "U");
    EXPECT_EQ(input.PointerPosition(), Vec2(300, 400));
}

// The observer hears each raw event once, when it is gathered, even when its edge
// waits for the next frame: a recorder replays them in the same frames.
TEST_F(InputTest, TheEventObserverHearsEachEventOnceInTheFrameThatGathersIt) {
    std::vector<std::string> heard;
    input.SetEventObserver([&](const PointerEvent& event) {
        heard.push_back(std::to_string(engine.GetTime().FrameCount()) + ":" +
                        (event.action == PointerAction::Press  ? "press"
                         : event.action == PointerAction::Move ? "move"
                                                               : "release"));
    });
    bot.Press(1, 1);
    bot.Release();
    bot.Press(2, 2);
    Frames(3);
    bot.MoveTo(5, 5);
    Frame();
    EXPECT_EQ(heard.size(), 4u);
    ASSERT_GE(heard.size(), 4u);
    EXPECT_EQ(heard[0].substr(heard[0].find(':')), ":press");
    EXPECT_EQ(heard[0].substr(0, heard[0].find(':')), heard[2].substr(0, heard[2].find(':')))
        << "the second press waits for a later frame but is heard with its own frame's events";
    EXPECT_NE(heard[3].substr(0, heard[3].find(':')), heard[0].substr(0, heard[0].find(':')));
    input.SetEventObserver({});
    bot.Release();
    Frame();
    EXPECT_EQ(heard.size(), 4u) << "no observer, nothing heard";
}

// Events queued within one frame, and the frames they spread over: one edge per frame.
struct SameFrameCase {
    const char* name;
    std::vector<PointerAction> actions;
    std::vector<std::string> frames;
};

class SameFrameEdges : public InputTest, public ::testing::WithParamInterface<SameFrameCase> {};

TEST_P(SameFrameEdges, SpreadOverFramesWithoutLosingAnEdge) {
    for (PointerAction action : GetParam().actions) {
        if (action == PointerAction::Press) bot.Press(10, 10);
        if (action == PointerAction::Move) bot.MoveTo(20, 20);
        if (action == PointerAction::Release) bot.Release();
    }
    EXPECT_EQ(Frames(static_cast<int>(GetParam().frames.size())), GetParam().frames);
}

INSTANTIATE_TEST_SUITE_P(
    Input, SameFrameEdges,
    ::testing::Values(
        SameFrameCase{"TapInOneFrame", {PointerAction::Press, PointerAction::Release}, {"DH", "U", "-"}},
        SameFrameCase{
            "TapWithMove", {PointerAction::Press, PointerAction::Move, PointerAction::Release}, {"DH", "U"}},
        SameFrameCase{
            "DoubleTapInOneFrame",
            {PointerAction::Press, PointerAction::Release, PointerAction::Press, PointerAction::Release},
            {"DH", "U", "DH", "U", "-"}},
        SameFrameCase{"ReleaseWithoutPress", {PointerAction::Release}, {"-"}},
        SameFrameCase{"RepeatedPressIsOnePress", {PointerAction::Press, PointerAction::Press}, {"DH", "H"}}),
    [](const auto& testInfo) { return std::string(testInfo.param.name); });

TEST_F(InputTest, ReleaseAndPressInOneFrameEndTheHoldFirst) {
    bot.Press(10, 10);
    Frame();
    bot.Release();
    bot.Press(500, 500);
    EXPECT_EQ(Frames(2), (std::vector<std::string>{"U", "DH"}));
    EXPECT_EQ(input.PointerPosition(), Vec2(500, 500));
}

TEST_F(InputTest, WithMultiTouchOffOnlyTheFirstFingerCounts) {
    engine.Device().SetMultiTouchEnabled(false);
    bot.Press(100, 100, 0);
    bot.Press(900, 900, 1);
    EXPECT_EQ(Frame(), "DH");
    EXPECT_EQ(input.TouchCount(), 1);
    bot.MoveTo(950, 950, 1);
    bot.Release(1);
    EXPECT_EQ(Frame(), "H");  // the second finger lifting is no release
    EXPECT_EQ(input.PointerPosition(), Vec2(100, 100));

    // A finger that went down while the first was held stays ignored after the first lifts.
    bot.Press(800, 800, 2);
    bot.Release(0);
    EXPECT_EQ(Frame(), "U");
    bot.MoveTo(700, 700, 2);
    bot.Release(2);
    EXPECT_EQ(Frame(), "-");
    EXPECT_EQ(input.PointerPosition(), Vec2(100, 100));
}

TEST_F(InputTest, WithMultiTouchOnOtherFingersAreTrackedButNeverMoveThePrimary) {
    engine.Device().SetMultiTouchEnabled(true);
    bot.Press(100, 100, 0);
    bot.Press(900, 900, 1);
    EXPECT_EQ(Frame(), "DH");
    EXPECT_EQ(input.TouchCount(), 2);
    bot.MoveTo(950, 950, 1);
    bot.Release(0);
    EXPECT_EQ(Frame(), "U");
    EXPECT_EQ(input.TouchCount(), 1);
    bot.MoveTo(10, 10, 1);
    EXPECT_EQ(Frame(), "-");  // the remaining finger does not take over
    EXPECT_EQ(input.PointerPosition(), Vec2(100, 100));

    // Turning multi-touch off drops every finger but the primary.
    bot.Press(300, 300, 3);
    Frame();
    engine.Device().SetMultiTouchEnabled(false);
    Frame();
    EXPECT_EQ(input.TouchCount(), 1);
}

TEST_F(InputTest, FrontEndEventsAndHoverMovesArriveAtTheNextFrame) {
    input.PushEvent(PointerEvent::Move({40, 50}));  // a mouse moving with no button held
    EXPECT_EQ(input.PointerPosition(), Vec2(0, 0));
    EXPECT_EQ(Frame(), "-");
    EXPECT_EQ(input.PointerPosition(), Vec2(40, 50));

    input.PushEvent(PointerEvent::Press({60, 70}));
    bot.MoveTo(1, 1);  // sources first, then the front-end queue
    EXPECT_EQ(Frame(), "DH");
    EXPECT_EQ(input.PointerPosition(), Vec2(60, 70));
}

TEST_F(InputTest, UpdatingTwiceInAFrameChangesNothing) {
    bot.Press(10, 10);
    engine.Tick(0.1f);
    bot.Release();
    input.Update();  // a second update in the same frame: the release waits
    EXPECT_TRUE(input.GetPointerDown());
    EXPECT_TRUE(input.GetPointer());
    EXPECT_EQ(Frame(), "U");
}

TEST_F(InputTest, ARemovedSourceIsNoLongerPolled) {
    auto& other = input.AddSource(std::make_unique<ProgrammableInputSource>());
    other.Press(5, 5);
    input.RemoveSource(&other);
    bot.Press(7, 7);
    EXPECT_EQ(Frame(), "DH");
    EXPECT_EQ(input.PointerPosition(), Vec2(7, 7));
}

}  // namespace
}  // namespace epoch

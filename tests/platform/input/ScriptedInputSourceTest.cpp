/*
 * Plays timed pointer steps, built in code or parsed from JSON, through an engine's Input and
 * checks the pointer states and positions that come out. A script plays once it has been handed to
 * AddSource; the engine's ticks then move its clock on, and the fixture turns the state after each
 * tick into a short string. The parsing tests run no frames: they look at the loaded steps and at
 * what the log sink caught.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/base/Log.h"
#include "platform/input/Input.h"
#include "platform/input/ScriptedInputSource.h"
#include "platform/scene/Engine.h"

namespace epoch {
namespace {

class ScriptedInputTest : public ::testing::Test {
protected:
    ScriptedInputTest() {
        engine.GetLog().SetSink(&sink);
        engine.Scenes().RegisterScene("Empty", [](Engine&) {});
        engine.Scenes().LoadScene("Empty");
    }

    // Frames of 0.25 s (exact in binary, so times land on frames exactly).
    std::vector<std::string> Frames(int count) {
        std::vector<std::string> states;
        for (int i = 0; i < count; ++i) {
            engine.Tick(0.25f);
            std::string state;
            // The frame of a press reads "DH", since the pointer is newly down and held at once;
            // the frame of a release reads "U" alone.
            if (input.GetPointerDown()) state += "D";
            if (input.GetPointer()) state += "H";
            if (input.GetPointerUp()) state += "U";
            states.push_back(state.empty() ? "-" : state);
        }
        return states;
    }

    // Members are destroyed in reverse order, so the sink outlives the engine that holds its
    // address. The engine must also come before input, which is obtained from it.
    CapturingLogSink sink;
    Engine engine;
    Input& input = Input::Of(engine);
};

TEST_F(ScriptedInputTest, JsonTimelineGivesDownHeldAndUpFrames) {
    auto& script = input.AddSource(ScriptedInputSource::FromJson(R"([
        {"t": 0.5, "action": "press", "x": 540, "y": 300},
        {"t": 0.75, "action": "move", "x": 700, "y": 320},
        {"t": 1.25, "action": "release"}
    ])",
                                                                 engine.GetLog()));
    EXPECT_EQ(sink.CountErrors(), 0u);
    // Clock at the frames: 0.25, 0.5, 0.75, 1.0, 1.25, 1.5.
    EXPECT_EQ(Frames(2), (std::vector<std::string>{"-", "DH"}));
    EXPECT_EQ(input.PointerPosition(), Vec2(540, 300));
    EXPECT_EQ(Frames(4), (std::vector<std::string>{"H", "H", "U", "-"}));
    EXPECT_EQ(input.PointerPosition(), Vec2(700, 320));  // a release without a place stays put
    EXPECT_TRUE(script.Finished());
}

TEST_F(ScriptedInputTest, ClockStartsWhenTheSourceIsAddedAndEqualTimesKeepTheirOrder) {
    // Three frames bring the engine to 0.75 s before the script is added. Were its times counted
    // from the engine's start, the press at 0.5 would show on the first frame below instead of the
    // second.
    Frames(3);
    auto script = std::make_unique<ScriptedInputSource>();
    script->Release(0.75);
    script->Press(0.75, 10, 10);  // added after the release at the same time: comes after it
    script->Press(0.5, 1, 1);     // added out of order: sorted first
    input.AddSource(std::move(script));
    // The source's clock reads 0.25, 0.5, 0.75 and 1.0 at the next frames.
    EXPECT_EQ(Frames(4), (std::vector<std::string>{"-", "DH", "U", "DH"}));
    // The release and the second press both fall due at 0.75, but a frame shows one edge, so that
    // press waits for the fourth frame and leaves its position as the last one.
    EXPECT_EQ(input.PointerPosition(), Vec2(10, 10));
}

TEST_F(ScriptedInputTest, AStepAddedInThePastPlaysAtTheNextPoll) {
    auto& script = input.AddSource(std::make_unique<ScriptedInputSource>());
    script.Press(0.25, 1, 1);
    Frames(2);
    // The source's clock already reads 0.5 here, so 0.1 lies behind it; the move must still arrive
    // on the third frame, not be dropped.
    script.MoveTo(0.1, 50, 60);
    Frames(1);
    EXPECT_EQ(input.PointerPosition(), Vec2(50, 60));
}

// One faulty script and the single error it must log. The strings are only pointed to, so text
// built at run time has to outlive the tests, as kTooDeep does.
struct JsonErrorCase {
    const char* name;
    const char* json;
    const char* error;  // the exact error line, or a fragment when `exact` is false
    std::size_t steps;  // the steps that still load
    bool exact = true;
};

// Defined before the table below, so it is made first.
const std::string kTooDeep = std::string(300, '[') + std::string(300, ']');

class ScriptJsonErrors : public ScriptedInputTest, public ::testing::WithParamInterface<JsonErrorCase> {};

TEST_P(ScriptJsonErrors, AreLoggedWithTheirPathAndTheRestLoads) {
    const JsonErrorCase& c = GetParam();
    auto script = ScriptedInputSource::FromJson(c.json, engine.GetLog());
    ASSERT_NE(script, nullptr);
    EXPECT_EQ(script->Steps().size(), c.steps);
    // Stops the test on any other count, because front() below needs an entry to read.
    ASSERT_EQ(sink.CountErrors(), 1u);
    if (c.exact)
        EXPECT_EQ(sink.Entries().front().line, c.error);
    else
        EXPECT_TRUE(sink.ContainsError(c.error)) << sink.Entries().front().line;
}

// Errors about the document as a whole leave no steps, while a faulty entry is dropped alone:
// BadEntryBetweenGoodOnes keeps 2 of its 3. An unknown key is logged but its entry stays, hence 1
// step. Inexact rows give just a fixed part of the message.
INSTANTIATE_TEST_SUITE_P(
    Input, ScriptJsonErrors,
    ::testing::Values(
        JsonErrorCase{"NotJson", "[{\"t\": 0,", "Input script: is not valid JSON: ", 0, false},
        JsonErrorCase{"NumberBeyondTheDoubleRange", R"([{"t": 1e400, "action": "release"}])",
                      "Input script: a number is out of range: ", 0, false},
        JsonErrorCase{"NestedTooDeep", kTooDeep.c_str(), "Input script: nested deeper than 256 levels", 0},
        JsonErrorCase{"NotAnArray", R"({"t": 0})", "Input script: expected an array of actions", 0},
        JsonErrorCase{"EntryNotAnObject", R"([5])", "Input script: [0]: expected an object", 0},
        JsonErrorCase{"MissingTime", R"([{"action": "press", "x": 1, "y": 2}])",
                      "Input script: [0].t: missing", 0},
        JsonErrorCase{"TimeNotANumber", R"([{"t": "soon", "action": "press", "x": 1, "y": 2}])",
                      "Input script: [0].t: expected a number", 0},
        JsonErrorCase{"NegativeTime", R"([{"t": -1, "action": "release"}])",
                      "Input script: [0].t: must be zero or more", 0},
        JsonErrorCase{"UnknownAction", R"([{"t": 0, "action": "jump", "x": 1, "y": 2}])",
                      "Input script: [0].action: unknown action \"jump\" (expected press, move or release)",
                      0},
        JsonErrorCase{"PressWithoutX", R"([{"t": 0, "action": "press", "y": 2}])",
                      "Input script: [0].x: missing", 0},
        JsonErrorCase{"XNotANumber", R"([{"t": 0, "action": "move", "x": "1", "y": 2}])",
                      "Input script: [0].x: expected a number", 0},
        JsonErrorCase{"BadPointer", R"([{"t": 0, "action": "release", "pointer": -1}])",
                      "Input script: [0].pointer: expected a whole number from 0 to 1000", 0},
        JsonErrorCase{"UnknownKeyKeepsTheEntry", R"([{"t": 0, "action": "release", "button": 1}])",
                      "Input script: [0].button: unknown key (expected t, action, x, y or pointer)", 1},
        JsonErrorCase{"BadEntryBetweenGoodOnes",
                      R"([{"t": 0, "action": "press", "x": 1, "y": 2},
                          {"t": 1, "action": "move", "x": 3},
                          {"t": 2, "action": "release"}])",
                      "Input script: [1].y: missing", 2}),
    [](const auto& testInfo) { return std::string(testInfo.param.name); });

TEST_F(ScriptedInputTest, AMissingFileIsLoggedAndPlaysAsEmpty) {
    // A failed read still gives a script, not null, and the log line names the path.
    auto script = ScriptedInputSource::FromFile("/nonexistent/taps.json", engine.GetLog());
    ASSERT_NE(script, nullptr);
    EXPECT_TRUE(script->Steps().empty());
    EXPECT_TRUE(sink.Contains("Input script '/nonexistent/taps.json': cannot be read"));
}

TEST_F(ScriptedInputTest, PointerIdsAndReleasePlacesAreRead) {
    auto script = ScriptedInputSource::FromJson(R"([
        {"t": 0, "action": "press", "x": 1, "y": 2, "pointer": 3},
        {"t": 1, "action": "release", "x": 5, "y": 6, "pointer": 3}
    ])",
                                                engine.GetLog());
    // Guards the indexing below. This release gives x and y, so hasPosition is set and it moves
    // the pointer to its own place.
    ASSERT_EQ(script->Steps().size(), 2u);
    EXPECT_EQ(script->Steps()[0].event.pointerId, 3);
    EXPECT_TRUE(script->Steps()[1].event.hasPosition);
    EXPECT_EQ(script->Steps()[1].event.position, Vec2(5, 6));
}

}  // namespace
}  // namespace epoch

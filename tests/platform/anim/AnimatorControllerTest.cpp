/*
 * Checks how an animator controller is made from JSON and how mistakes in it are reported. Two
 * stages are covered: the reader turns text into a description and rejects parts that are
 * malformed in themselves, then the controller resolves names between those parts and drops what
 * does not resolve. Log messages are compared as text, so a change of wording in either stage must
 * be made here too. Some tests go on to run an animator, to show that what is left of a faulty
 * controller still works.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/anim/AnimatorController.h"
#include "platform/anim/AnimatorControllerDesc.h"
#include "platform/anim/AnimatorCore.h"
#include "platform/base/Log.h"

namespace epoch {
namespace {

class AnimatorControllerTest : public ::testing::Test {
protected:
    // The sink is attached before any test body runs, so errors from both reading and building are
    // captured.
    AnimatorControllerTest() { log.SetSink(&sink); }

    // Returns an empty optional when the text gives no controller at all. Smaller mistakes still
    // return a description and show up only in the log.
    std::optional<AnimatorControllerDesc> Read(const std::string& text) {
        return AnimatorControllerDesc::FromJsonText(text, log);
    }

    Log log;
    CapturingLogSink sink;
};

// Covers one well-formed document with each parameter type, a state with a speed parameter, and
// transitions by condition, by clip end and from any state. No error may be logged by the reader
// or by the controller built from the result.
TEST_F(AnimatorControllerTest, ReadsParametersClipsLayersAndTransitions) {
    const std::optional<AnimatorControllerDesc> desc = Read(R"({
        "name": "Gun",
        "parameters": [{"name": "firerate", "type": "float", "default": 1.5}, {"name": "Shot", "type": "trigger"},
                       {"name": "Dead", "type": "bool", "default": true}, {"name": "Combo", "type": "int", "default": 2}],
        "clips": [{"name": "Shoot", "length": 0.5, "events": [{"time": 0.6, "function": "ShotEnded"}]}],
        "layers": [{"name": "Base", "defaultState": "Idle",
                    "states": [{"name": "Idle"}, {"name": "Shoot", "clip": "Shoot", "speed": 2, "speedParameter": "firerate"}],
                    "transitions": [
                        {"from": "Idle", "to": "Shoot", "conditions": [{"trigger": "Shot"}, {"int": "Combo", "less": 3}]},
                        {"from": "Shoot", "to": "Idle", "onClipEnd": true},
                        {"anyState": true, "to": "Idle", "canTransitionToSelf": true,
                         "conditions": [{"bool": "Dead", "value": false}, {"float": "firerate", "greater": 0.5}]}]}]})");
    ASSERT_TRUE(desc.has_value());
    EXPECT_EQ(sink.CountErrors(), 0u);
    EXPECT_EQ(desc->name, "Gun");
    ASSERT_EQ(desc->parameters.size(), 4u);
    EXPECT_FLOAT_EQ(desc->parameters[0].defaultFloat, 1.5f);
    EXPECT_EQ(desc->parameters[1].type, AnimatorParameterType::Trigger);
    EXPECT_TRUE(desc->parameters[2].defaultBool);
    EXPECT_EQ(desc->parameters[3].defaultInt, 2);
    ASSERT_EQ(desc->clips.size(), 1u);
    ASSERT_EQ(desc->layers.size(), 1u);
    const AnimatorLayerDesc& layer = desc->layers[0];
    EXPECT_EQ(layer.defaultState, "Idle");
    ASSERT_EQ(layer.states.size(), 2u);
    EXPECT_EQ(layer.states[1].clip, "Shoot");
    EXPECT_FLOAT_EQ(layer.states[1].speed, 2.0f);
    EXPECT_EQ(layer.states[1].speedParameter, "firerate");
    ASSERT_EQ(layer.transitions.size(), 3u);
    ASSERT_EQ(layer.transitions[0].conditions.size(), 2u);
    EXPECT_EQ(layer.transitions[0].conditions[1].mode, AnimatorConditionMode::Less);
    // Thresholds are held as numbers of one type whatever the parameter is, so the int 3 of the
    // JSON is compared as 3.0.
    EXPECT_EQ(layer.transitions[0].conditions[1].value, 3.0);
    EXPECT_TRUE(layer.transitions[1].onClipEnd);
    EXPECT_TRUE(layer.transitions[2].fromAnyState);
    EXPECT_TRUE(layer.transitions[2].canTransitionToSelf);
    EXPECT_EQ(layer.transitions[2].conditions[0].mode, AnimatorConditionMode::BoolEquals);
    // A bool condition keeps its wanted value in the same numeric field: "value": false is stored
    // as 0.
    EXPECT_EQ(layer.transitions[2].conditions[0].value, 0.0);

    const AnimatorController controller(*desc, log);
    EXPECT_EQ(sink.CountErrors(), 0u);
    // The result is the state's index in its layer; Shoot is authored second, so it is 1.
    EXPECT_EQ(controller.FindState(0, "Shoot"), 1);
}

TEST_F(AnimatorControllerTest, JsonErrorsNameThePathAndSkipOnlyTheBadPart) {
    // Two valid states shared by most cases, so that a state count of 2 shows the bad part took
    // nothing else with it.
    const std::string states = R"("states": [{"name": "Idle"}, {"name": "Run"}])";
    // One document with a single mistake, the message it must give, and how many states and
    // transitions of its one layer must survive.
    struct Case {
        const char* name;
        std::string json;
        const char* error;
        std::size_t states;
        std::size_t transitions;
    };
    // Each message holds the full path to the bad value, with indices counted from 0. In
    // "condition of no kind" the first transition is good and the second is not, so the path says
    // transitions[1] and one transition remains.
    const std::vector<Case> cases = {
        {"nested clip event",
         R"({"clips": [{"name": "A", "length": 1, "events": [{"time": 2, "function": "F"}]}],
             "layers": [{)" +
             states + "}]}",
         "Animator controller JSON: \"clips[0].events[0].time\" must be in [0, 1]; event skipped", 2, 0},
        {"unknown parameter type",
         R"({"parameters": [{"name": "p", "type": "vector"}], "layers": [{)" + states + "}]}",
         "Animator controller JSON: \"parameters[0].type\" must be \"float\", \"int\", \"bool\" or "
         "\"trigger\"; "
         "parameter skipped",
         2, 0},
        {"state without a name", R"({"layers": [{"states": [{"name": "Idle"}, {"clip": "A"}]}]})",
         "Animator controller JSON: \"layers[0].states[1].name\" is missing", 1, 0},
        {"condition of no kind", R"({"layers": [{)" + states + R"(, "transitions": [
             {"from": "Idle", "to": "Run"}, {"from": "Idle", "to": "Run", "conditions": [{"flag": "x"}]}]}]})",
         "Animator controller JSON: \"layers[0].transitions[1].conditions[0]\" needs one of \"trigger\", "
         "\"bool\", "
         "\"float\" or \"int\"; transition skipped",
         2, 1},
        {"float compared for equality", R"({"layers": [{)" + states + R"(, "transitions": [
             {"from": "Idle", "to": "Run", "conditions": [{"float": "x", "equals": 1}]}]}]})",
         "Animator controller JSON: \"layers[0].transitions[0].conditions[0]\" needs \"greater\" or "
         "\"less\"; "
         "transition skipped",
         2, 0},
        {"from with anyState", R"({"layers": [{)" + states + R"(, "transitions": [
             {"anyState": true, "from": "Idle", "to": "Run"}]}]})",
         "Animator controller JSON: \"layers[0].transitions[0].from\" must not be given with \"anyState\"; "
         "transition skipped",
         2, 0},
        {"bool without value", R"({"layers": [{)" + states + R"(, "transitions": [
             {"from": "Idle", "to": "Run", "conditions": [{"bool": "b"}]}]}]})",
         "Animator controller JSON: \"layers[0].transitions[0].conditions[0].value\" is missing", 2, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The sink is shared by all cases; without clearing it, the count of exactly one error
        // below would include those of earlier cases.
        sink.Clear();
        const std::optional<AnimatorControllerDesc> desc = Read(c.json);
        // A bad part does not cost the whole document: the reader still returns a description.
        ASSERT_TRUE(desc.has_value());
        EXPECT_TRUE(sink.Contains(c.error)) << (sink.Entries().empty() ? "no error" : sink.Entries()[0].line);
        EXPECT_EQ(sink.CountErrors(), 1u);
        // Must stop the test on failure, because the next lines index the first layer.
        ASSERT_EQ(desc->layers.size(), 1u);
        EXPECT_EQ(desc->layers[0].states.size(), c.states);
        EXPECT_EQ(desc->layers[0].transitions.size(), c.transitions);
    }
}

TEST_F(AnimatorControllerTest, ADocumentThatIsNotAnObjectGivesNoController) {
    // Valid JSON, but a number at the root, unlike the next text, which does not parse at all.
    EXPECT_FALSE(Read("3").has_value());
    EXPECT_TRUE(sink.Contains("Animator controller JSON: \"(root)\" must be an object; no controller"));
    EXPECT_FALSE(Read("{").has_value());
    EXPECT_TRUE(sink.ContainsError("not valid JSON"));
    // An empty object is still a description. The missing layers are reported, but only a root
    // that cannot be read as an object gives no result.
    ASSERT_TRUE(Read("{}").has_value());
    EXPECT_TRUE(sink.Contains("Animator controller JSON: \"layers\" is missing"));
}

// Authoring mistakes that only show once names are resolved: each is reported once, when the
// controller is built, and the animator runs without the broken part.
TEST_F(AnimatorControllerTest, UnresolvedNamesAreReportedAndDropped) {
    const std::optional<AnimatorControllerDesc> desc = Read(R"({
        "name": "Page",
        "parameters": [{"name": "Go", "type": "trigger"}, {"name": "Flag", "type": "bool"},
                       {"name": "Go", "type": "float"}],
        "clips": [{"name": "Tear", "length": 1}],
        "layers": [{"name": "Base", "defaultState": "Missing",
                    "states": [{"name": "Idle", "clip": "Tear"}, {"name": "Run", "clip": "Nope"},
                               {"name": "Fast", "clip": "Tear", "speedParameter": "Flag"}, {"name": "Idle"}],
                    "transitions": [{"from": "Idle", "to": "Nowhere"},
                                    {"from": "Ghost", "to": "Run"},
                                    {"from": "Idle", "to": "Run", "conditions": [{"trigger": "Unknown"}]},
                                    {"from": "Idle", "to": "Run", "conditions": [{"trigger": "Flag"}]},
                                    {"from": "Idle", "to": "Fast", "conditions": [{"trigger": "Go"}]}]}]})");
    ASSERT_TRUE(desc.has_value());
    // The reader does not look names up, so all these mistakes pass it silently and the messages
    // below come from building the controller.
    ASSERT_EQ(sink.CountErrors(), 0u);
    const AnimatorController controller(*desc, log);
    // The order is part of the check: parameters first, then the layer's states, then its default
    // state, then its transitions in authored order. The last transition, on "Go", is missing from
    // the list because it is valid.
    const std::vector<std::string> expected = {
        R"(Animator controller "Page": parameter "Go" is declared twice; keeping the first)",
        R"(Animator controller "Page": layer "Base" state "Run": no clip "Nope"; the state is empty)",
        R"(Animator controller "Page": layer "Base" state "Fast": speed parameter "Flag" is not a float parameter; ignored)",
        R"(Animator controller "Page": layer "Base": state "Idle" is declared twice; keeping the first)",
        R"(Animator controller "Page": layer "Base": no default state "Missing"; using "Idle")",
        R"(Animator controller "Page": layer "Base" transition from "Idle" to "Nowhere": no state "Nowhere"; transition dropped)",
        R"(Animator controller "Page": layer "Base" transition from "Ghost" to "Run": no state "Ghost"; transition dropped)",
        R"(Animator controller "Page": layer "Base" transition from "Idle" to "Run": no parameter "Unknown"; transition dropped)",
        R"(Animator controller "Page": layer "Base" transition from "Idle" to "Run": parameter "Flag" has the wrong type for its condition; transition dropped)",
    };
    // Stops here on a mismatch, since the loop indexes the entries by the expected count.
    ASSERT_EQ(sink.Entries().size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(sink.Entries()[i].line, expected[i]);

    // What is left runs: the fallback default state, and the one good transition.
    sink.Clear();
    AnimatorCore animator(controller, log);
    EXPECT_EQ(animator.CurrentStateName(0), "Idle");
    // "Go" was declared first as a trigger and again as a float. Keeping the first is what lets
    // this call and the transition's condition work.
    animator.SetTrigger("Go");
    // An update of no time still evaluates transitions, so the state can change without the clip
    // moving.
    animator.Update(0.0);
    // Fast lost only its speed parameter, not its clip or its place as a transition target.
    EXPECT_EQ(animator.CurrentStateName(0), "Fast");
    EXPECT_EQ(sink.CountErrors(), 0u);
}

// The lack of layers is logged as an error when the controller is built, yet the controller stays
// usable: updating an animator on it is allowed and yields no events and no poses.
TEST_F(AnimatorControllerTest, AControllerWithoutLayersAnimatesNothing) {
    const AnimatorController controller(AnimatorControllerDesc{}, log);
    EXPECT_TRUE(sink.ContainsError("has no layers"));
    AnimatorCore animator(controller, log);
    animator.Update(1.0);
    EXPECT_EQ(animator.LayerCount(), 0);
    EXPECT_TRUE(animator.FiredEvents().empty());
    EXPECT_TRUE(animator.Poses().empty());
}

}  // namespace
}  // namespace epoch

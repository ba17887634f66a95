/*
 * Checks that a culled animator which parks, that is, leaves the per-frame walk while nothing
 * needs it there, cannot be told from one that never does. Stage sets up an unseen run with a twin
 * that always animates and a subject that may park; the tests do the same things to both and
 * compare states, exact times and event lists. Early and late actions place a change on either
 * side of the animators' turn in a frame, where a parked animator has to count that frame exactly
 * as the walk would. Further tests cover copying, drawing again, a long random run and the clock's
 * count of parked animators.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "platform/anim/AnimationEvents.h"
#include "platform/anim/Animator.h"
#include "platform/anim/AnimatorClock.h"
#include "platform/anim/AnimatorController.h"
#include "platform/anim/AnimatorControllerDesc.h"
#include "platform/base/Log.h"
#include "platform/render/RenderWorld.h"
#include "platform/scene/Engine.h"
#include "platform/scene/SceneObject.h"

namespace epoch {
namespace {

constexpr float kDt = 1.0f / 60.0f;

// A strider: "Walk" (its pace a parameter) bobs the body, swings the leg and announces each
// step; the "Wave" trigger, or a "Mood" of 3, plays "Wave" once, then walks on; "Sit" sits down
// and stays down (a clip that ends) until it is cleared. An upper layer sways the leg's scale
// in long passes of its own, without events.
constexpr const char* kStriderJson = R"({
    "name": "Strider",
    "parameters": [{"name": "Wave", "type": "trigger"}, {"name": "Pace", "type": "float", "default": 1},
                   {"name": "Sit", "type": "bool"}, {"name": "Mood", "type": "int"}],
    "clips": [{"name": "Walk", "length": 1, "loop": true, "events": [{"time": 0.5, "function": "Stepped"}],
               "tracks": [{"path": "Body", "position": [{"time": 0, "value": [0, 0, 0]},
                                                        {"time": 0.5, "value": [0, 0.4, 0]},
                                                        {"time": 1, "value": [0, 0, 0]}]},
                          {"path": "Body/Leg", "rotation": [{"time": 0, "value": [-30, 0, 0]},
                                                            {"time": 0.5, "value": [30, 0, 0]},
                                                            {"time": 1, "value": [-30, 0, 0]}]}]},
              {"name": "Wave", "length": 0.5, "events": [{"time": 1, "function": "Waved"}],
               "tracks": [{"path": "Body", "rotation": [{"time": 0, "value": [0, 0, 0]},
                                                        {"time": 1, "value": [0, 90, 0]}]}]},
              {"name": "Sit", "length": 0.7, "events": [{"time": 1, "function": "Sat"}],
               "tracks": [{"path": "Body", "position": [{"time": 0, "value": [0, 0, 0]},
                                                        {"time": 1, "value": [0, -0.5, 0]}]}]},
              {"name": "Sway", "length": 100, "loop": true,
               "tracks": [{"path": "Body/Leg", "scale": [{"time": 0, "value": [1, 1, 1]},
                                                         {"time": 0.5, "value": [1.2, 1, 1]},
                                                         {"time": 1, "value": [1, 1, 1]}]}]}],
    "layers": [{"name": "Base", "defaultState": "Walk",
                "states": [{"name": "Walk", "clip": "Walk", "speedParameter": "Pace"},
                           {"name": "Wave", "clip": "Wave"}, {"name": "Sit", "clip": "Sit"}],
                "transitions": [{"from": "Walk", "to": "Wave", "conditions": [{"trigger": "Wave"}]},
                                {"from": "Walk", "to": "Wave", "conditions": [{"int": "Mood", "equals": 3}]},
                                {"from": "Wave", "to": "Walk", "onClipEnd": true},
                                {"from": "Walk", "to": "Sit", "conditions": [{"bool": "Sit", "value": true}]},
                                {"from": "Sit", "to": "Walk", "conditions": [{"bool": "Sit", "value": false}]}]},
               {"name": "Upper", "defaultState": "Sway", "states": [{"name": "Sway", "clip": "Sway"}]}]})";

// The same figure's other controller: one looping clip with an event near its start.
constexpr const char* kHopperJson = R"({
    "name": "Hopper",
    "clips": [{"name": "Hop", "length": 0.8, "loop": true, "events": [{"time": 0.1, "function": "Stepped"}],
               "tracks": [{"path": "Body", "position": [{"time": 0, "value": [0, 0, 0]},
                                                        {"time": 1, "value": [0, 1, 0]}]}]}],
    "layers": [{"name": "Base", "states": [{"name": "Hop", "clip": "Hop"}]}]})";

// Records the figure's events with the frame they came in.
class Heard : public Component {
public:
    EPOCH_COMPONENT(Heard)
    void Stepped() { Note("Stepped"); }
    void Waved() { Note("Waved"); }
    void Sat() { Note("Sat"); }
    std::vector<std::string> heard;

private:
    void Note(const char* what) {
        // Gives entries like "Sat@62", so equal lists mean equal events in equal order and in the
        // same frames.
        heard.push_back(std::string(what) + "@" + std::to_string(GetEngine().GetTime().FrameCount()));
    }
};

// Does one thing in its per-frame step, before or after the animators' place in the walk.
template <int Order>
class Action : public Component {
public:
    // The order is a template argument, which makes the early and late actions two distinct
    // component types, one place before and one place after the animators.
    EPOCH_COMPONENT(Action)
    int ExecutionOrder() const override { return Order; }
    std::function<void()> action;

protected:
    void OnUpdate() override {
        // The member is emptied before the call, so each action runs once. The wake cases rely on
        // this when one action sets up another for a later point.
        if (action) std::exchange(action, nullptr)();
    }
};
using EarlyAction = Action<Animator::kExecutionOrder - 1>;
using LateAction = Action<Animator::kExecutionOrder + 1>;

// Plain pointers into the stage's world. They dangle once the object is destroyed, so the last
// test asks only the clock after that.
struct Figure {
    SceneObject* object = nullptr;
    Animator* animator = nullptr;
    Heard* heard = nullptr;
    SceneObject* body = nullptr;
    SceneObject* leg = nullptr;
};

// An unseen run with two striders: the twin poses every frame and so never parks; the other is
// culled and parks whenever it can. Everything but the pose must be the same for both, always.
class Stage {
public:
    Stage() {
        engine.GetLog().SetSink(&log);
        engine.Scenes().RegisterScene("S", [](Engine&) {});
        engine.Scenes().LoadScene("S");
        // Set before any figure exists, so the subject is never drawn, and its parts stay at rest
        // until a test makes the run seen.
        RenderWorld::Of(engine).SetUnseen(true);
        // The controllers must be built before the figures, because MakeFigure hands strider to
        // each animator it adds.
        strider = Controller(kStriderJson);
        hopper = Controller(kHopperJson);
        AnimationEvents& events = AnimationEvents::Of(engine);
        events.Register<Heard>("Stepped", &Heard::Stepped);
        events.Register<Heard>("Waved", &Heard::Waved);
        events.Register<Heard>("Sat", &Heard::Sat);
        early = engine.GetWorld().CreateObject("Early")->AddComponent<EarlyAction>();
        // Only the culling mode differs between the two. They share one controller and are made
        // with the same parts, so a difference in their runs comes from culling or parking.
        twin = MakeFigure("Twin", AnimatorCullingMode::AlwaysAnimate);
        subject = MakeFigure("Subject", AnimatorCullingMode::CullUpdateTransforms);
        late = engine.GetWorld().CreateObject("Late")->AddComponent<LateAction>();
    }

    std::shared_ptr<const AnimatorController> Controller(const char* json) {
        std::optional<AnimatorControllerDesc> desc =
            AnimatorControllerDesc::FromJsonText(json, engine.GetLog());
        return std::make_shared<const AnimatorController>(std::move(*desc), engine.GetLog());
    }

    // Body and Leg carry the names and nesting that the clips' track paths use, and exist before
    // the animator is added. No position is set, since no test here has a camera.
    Figure MakeFigure(const char* name, AnimatorCullingMode mode) {
        World& world = engine.GetWorld();
        Figure figure;
        figure.object = world.CreateObject(name);
        figure.body = world.CreateObject("Body", figure.object);
        figure.leg = world.CreateObject("Leg", figure.body);
        figure.heard = figure.object->AddComponent<Heard>();
        figure.animator = figure.object->AddComponent<Animator>(strider);
        figure.animator->cullingMode = mode;
        return figure;
    }

    // To both figures' animators (the twin's first).
    void Both(const std::function<void(Animator&)>& poke) {
        poke(*twin.animator);
        poke(*subject.animator);
    }

    // Comes before the engine so that it is destroyed after it; the engine logs into it for as
    // long as it lives.
    CapturingLogSink log;
    Engine engine;
    std::shared_ptr<const AnimatorController> strider;
    std::shared_ptr<const AnimatorController> hopper;
    EarlyAction* early = nullptr;
    LateAction* late = nullptr;
    Figure twin;
    Figure subject;
};

// States, times to the bit and what was heard, with its frames.
void ExpectSameRun(const Animator& twin, const Heard& twinHeard, const Animator& subject,
                   const Heard& subjectHeard) {
    // In a helper an ASSERT leaves only the helper, not the test. That is enough to keep the loop
    // from asking the subject for a layer it does not have.
    ASSERT_EQ(subject.LayerCount(), twin.LayerCount());
    for (int layer = 0; layer < twin.LayerCount(); ++layer) {
        EXPECT_EQ(subject.CurrentStateName(layer), twin.CurrentStateName(layer)) << "layer " << layer;
        // Exact equality on purpose: a parked animator that reached its time by one multiplication
        // instead of the same frame-by-frame additions could differ in the last bits, and those
        // could later move an event to another frame.
        EXPECT_EQ(subject.NormalizedTime(layer), twin.NormalizedTime(layer)) << "layer " << layer;
    }
    EXPECT_EQ(subjectHeard.heard, twinHeard.heard);
}

void ExpectSameRun(const Stage& stage) {
    ExpectSameRun(*stage.twin.animator, *stage.twin.heard, *stage.subject.animator, *stage.subject.heard);
}

// Where in a frame the poke falls. Early comes before the animators' turn, so the change counts in
// that same frame; Late comes after it, when the frame's time has already been added;
// BetweenFrames is outside any step.
enum class When { Early, Late, BetweenFrames };

struct WakeCase {
    const char* name;
    When when;
    // Must do the same to twin and subject, or the comparison means nothing.
    std::function<void(Stage&)> poke;
};

TEST(AnimatorParkingTest, EveryWayOfObservingOrChangingAParkedAnimatorSeesWhatTheWalkWouldHaveMade) {
    const std::vector<WakeCase> cases = {
        {"only reads", When::BetweenFrames, [](Stage&) {}},
        {"a trigger set before its place in the walk", When::Early,
         [](Stage& s) { s.Both([](Animator& a) { a.SetTrigger("Wave"); }); }},
        {"a trigger set after its place", When::Late,
         [](Stage& s) { s.Both([](Animator& a) { a.SetTrigger("Wave"); }); }},
        {"a trigger set between frames", When::BetweenFrames,
         [](Stage& s) { s.Both([](Animator& a) { a.SetTrigger("Wave"); }); }},
        {"a pace set", When::Early, [](Stage& s) { s.Both([](Animator& a) { a.SetFloat("Pace", 2.5f); }); }},
        {"a bool set", When::Early, [](Stage& s) { s.Both([](Animator& a) { a.SetBool("Sit", true); }); }},
        {"an integer set", When::Early,
         [](Stage& s) { s.Both([](Animator& a) { a.SetInteger("Mood", 3); }); }},
        {"Play", When::Late, [](Stage& s) { s.Both([](Animator& a) { a.Play("Walk", 0, 0.25f); }); }},
        {"Rebind", When::Late, [](Stage& s) { s.Both([](Animator& a) { a.Rebind(); }); }},
        {"another controller", When::BetweenFrames,
         [](Stage& s) { s.Both([&s](Animator& a) { a.SetController(s.hopper); }); }},
        {"an Update of its own", When::BetweenFrames,
         [](Stage& s) { s.Both([](Animator& a) { a.Update(0.05); }); }},
        {"disabled for a while", When::Early,
         [](Stage& s) {
             // Off before the animators' turn and on again after it within one frame, so both miss
             // exactly one frame of the walk. A parked subject must not count that frame as time
             // passed.
             s.Both([](Animator& a) { a.SetEnabled(false); });
             s.late->action = [&s] { s.Both([](Animator& a) { a.SetEnabled(true); }); };
         }},
        {"its object deactivated for a while", When::Late,
         [](Stage& s) {
             // Switched off late in one frame and on again early in the next, so the first
             // comparison after the poke reads both animators while their objects are inactive.
             s.twin.object->SetActive(false);
             s.subject.object->SetActive(false);
             s.early->action = [&s] {
                 s.twin.object->SetActive(true);
                 s.subject.object->SetActive(true);
             };
         }},
        {"the time scale changed", When::BetweenFrames,
         [](Stage& s) { s.engine.GetTime().SetTimeScale(0.37f); }},
    };
    for (const WakeCase& wake : cases) {
        SCOPED_TRACE(wake.name);
        // A new stage for each case, so that no parameter, controller or time scale carries over
        // to the next.
        Stage stage;
        stage.engine.StepFrames(20, kDt);
        // After 20 frames the walk is at a third of its loop, about ten frames short of the step
        // at 0.5, so there is a stretch without events to park in. Without this check a subject
        // that never parked would pass the whole test.
        ASSERT_TRUE(stage.subject.animator->Parked()) << "parked in the middle of a step";
        switch (wake.when) {
            case When::Early:
                stage.early->action = [&] { wake.poke(stage); };
                break;
            case When::Late:
                stage.late->action = [&] { wake.poke(stage); };
                break;
            case When::BetweenFrames:
                wake.poke(stage);
                // Compares before another frame runs, so the getters must already show the poke's
                // effect and the time up to now.
                ExpectSameRun(stage);
                break;
        }
        // Runs the early or late action and nothing beyond its frame, so a frame counted twice or
        // left out shows up at once.
        stage.engine.StepFrames(1, kDt);
        ExpectSameRun(stage);
        // 2.5 s more are enough to finish a wave or a sit and go through events. Even at a time
        // scale of 0.37 the walk gets to about 0.34 + 150 * 0.37 / 60 = 1.26 s, past its step at
        // 0.5.
        stage.engine.StepFrames(150, kDt);
        ExpectSameRun(stage);
        // Two empty lists would also be equal, so this makes sure that there was something to
        // compare.
        EXPECT_FALSE(stage.twin.heard->heard.empty());
    }
}

TEST(AnimatorParkingTest, ACopyOfAParkedAnimatorStartsFromItsTimesAsTheyStandNow) {
    Stage stage;
    stage.engine.StepFrames(20, kDt);
    ASSERT_TRUE(stage.subject.animator->Parked());
    SceneObject* twinCopy = nullptr;
    SceneObject* subjectCopy = nullptr;
    // Both copies are made in the same late action, after the animators' turn. The subject has
    // been parked for some frames, so its copy must start from the time it has reached by now, not
    // from the one it parked with.
    stage.late->action = [&] {
        twinCopy = stage.engine.GetWorld().Instantiate(*stage.twin.object);
        subjectCopy = stage.engine.GetWorld().Instantiate(*stage.subject.object);
    };
    stage.engine.StepFrames(100, kDt);
    ASSERT_NE(subjectCopy, nullptr);
    ExpectSameRun(*twinCopy->GetComponent<Animator>(), *twinCopy->GetComponent<Heard>(),
                  *subjectCopy->GetComponent<Animator>(), *subjectCopy->GetComponent<Heard>());
    EXPECT_FALSE(subjectCopy->GetComponent<Heard>()->heard.empty());
}

TEST(AnimatorParkingTest, ARunThatIsDrawnAgainPosesItsParkedAnimators) {
    Stage stage;
    stage.engine.StepFrames(20, kDt);
    ASSERT_TRUE(stage.subject.animator->Parked());
    EXPECT_EQ(stage.subject.body->GetTransform().LocalPosition(), Vec3::Zero()) << "nothing drew it";
    // Without a camera a seen run poses every culled animator.
    RenderWorld::Of(stage.engine).SetUnseen(false);
    stage.engine.StepFrames(1, kDt);
    // Posing needs a turn in every frame, so an animator that has to pose cannot stay parked.
    EXPECT_FALSE(stage.subject.animator->Parked());
    EXPECT_NE(stage.twin.body->GetTransform().LocalPosition(), Vec3::Zero());
    EXPECT_EQ(stage.subject.body->GetTransform().LocalPosition(),
              stage.twin.body->GetTransform().LocalPosition());
    EXPECT_EQ(stage.subject.leg->GetTransform().LocalRotation(),
              stage.twin.leg->GetTransform().LocalRotation());
}

// Thousands of frames of uneven length (pauses, a hitch, a time scale), gameplay poking both
// figures now and then, and a long sit that parks the subject for longer than the clock keeps
// its history: the parked figure's states, times and events never differ from the twin's, and
// once drawn its pose is the twin's to the bit.
TEST(AnimatorParkingTest, ALongUnevenRunParkedMatchesOneThatNeverParks) {
    Stage stage;
    // A fixed seed repeats the same frames and pokes on a given standard library, so a failure can
    // be run again.
    std::mt19937 random(11);
    std::uniform_real_distribution<float> frame(1.0f / 90.0f, 1.0f / 25.0f);
    // Three of the sixty outcomes poke, about one frame in twenty. That leaves room for parking
    // between the pokes.
    std::uniform_int_distribution<int> pokeOdds(0, 59);
    int samples = 0;
    int parkedSamples = 0;
    const auto poke = [&](int frameIndex) {
        switch (pokeOdds(random)) {
            case 0:
                stage.Both([](Animator& a) { a.SetTrigger("Wave"); });
                break;
            case 1:
                stage.Both([&](Animator& a) {
                    // Gives paces from 0.5 to 0.5 + 6 * 0.3 = 2.3, so the time left until the next
                    // step changes while the subject may be parked.
                    a.SetFloat("Pace", 0.5f + static_cast<float>(frameIndex % 7) * 0.3f);
                });
                break;
            case 2:
                stage.Both(
                    [&](Animator& a) { a.Play("Walk", 0, static_cast<float>(frameIndex % 10) / 10.0f); });
                break;
            default:
                break;
        }
    };
    for (int i = 0; i < 4000; ++i) {
        // Walk is the only state that leads to Sit, so a figure caught waving finishes its wave
        // first. The 1200 frames until the bool is cleared average about 0.026 s, which makes some
        // 30 s of sitting on a clip of 0.7 s.
        if (i == 1500) stage.Both([](Animator& a) { a.SetBool("Sit", true); });
        if (i == 2700) stage.Both([](Animator& a) { a.SetBool("Sit", false); });
        if (i == 3000) stage.engine.GetTime().SetTimeScale(0.6f);
        // For ten frames game time stands still while frames go on being counted.
        if (i == 3300) stage.engine.GetTime().SetTimeScale(0.0f);
        if (i == 3310) stage.engine.GetTime().SetTimeScale(1.0f);
        // No pokes during the long sit: apart from the sampled reads nothing touches the subject,
        // so it can stay parked.
        if (i < 1500 || i >= 2700) {
            // Half of the pokes before the animators' place in the frame, half after.
            if (i % 2 == 0)
                stage.early->action = [&poke, i] { poke(i); };
            else
                stage.late->action = [&poke, i] { poke(i); };
        }
        // The hitch of 0.3 s is more than seven times the longest ordinary frame of 0.04 s, so one
        // step can carry a clip a long way.
        stage.engine.Tick(i == 777 ? 0.3f : frame(random));
        if (i % 97 == 0) {
            ++samples;
            // Asked before the comparison, so the count shows the state the run itself left the
            // subject in, whatever the reads below do to it.
            if (stage.subject.animator->Parked()) ++parkedSamples;
            ExpectSameRun(stage);
            // Stops at the first bad sample, which places the difference within the last 97 frames
            // and spares the log thousands of follow-on failures.
            if (::testing::Test::HasFailure()) FAIL() << "first difference by frame " << i;
        }
    }
    ExpectSameRun(stage);
    EXPECT_GT(stage.twin.heard->heard.size(), 50u);
    // Of the 42 samples at least 22 must find the subject parked. Otherwise the run would mostly
    // have compared two animators in the walk.
    EXPECT_GT(parkedSamples * 2, samples) << "the subject was parked most of the run";

    RenderWorld::Of(stage.engine).SetUnseen(false);
    // One frame must be enough to write the full pose, although the subject's parts were never
    // drawn in the 4000 before it.
    stage.engine.Tick(kDt);
    for (const auto& [twinPart, subjectPart] :
         {std::pair{stage.twin.body, stage.subject.body}, std::pair{stage.twin.leg, stage.subject.leg}}) {
        EXPECT_EQ(subjectPart->GetTransform().LocalPosition(), twinPart->GetTransform().LocalPosition());
        EXPECT_EQ(subjectPart->GetTransform().LocalRotation(), twinPart->GetTransform().LocalRotation());
        // The leg's scale comes from the upper layer alone, so this also covers the time of the
        // layer without events.
        EXPECT_EQ(subjectPart->GetTransform().LocalScale(), twinPart->GetTransform().LocalScale());
    }
}

TEST(AnimatorParkingTest, AnAnimatorSetEveryFrameStaysInTheWalkAndOneDestroyedParkedIsLetGo) {
    Stage stage;
    stage.engine.StepFrames(20, kDt);
    AnimatorClock& clock = AnimatorClock::Of(stage.engine);
    ASSERT_EQ(clock.ParkedCount(), 1u);
    for (int i = 0; i < 30; ++i) {
        // The value is the same each time, yet the call alone keeps the subject in the walk:
        // parking and waking again in each frame would gain nothing.
        stage.early->action = [&] { stage.Both([](Animator& a) { a.SetFloat("Pace", 1.5f); }); };
        stage.engine.StepFrames(1, kDt);
        EXPECT_FALSE(stage.subject.animator->Parked()) << "frame " << i;
    }
    EXPECT_EQ(clock.ParkedCount(), 0u);
    // Two frames left alone are enough to park again. The walk is then about 0.13 into its loop,
    // well before the next step.
    stage.engine.StepFrames(2, kDt);
    ASSERT_TRUE(stage.subject.animator->Parked());
    ASSERT_EQ(clock.ParkedCount(), 1u);
    // Destroyed while parked and so outside the walk. The clock has to drop it from its own list,
    // or it would keep a pointer to a dead animator.
    stage.engine.GetWorld().Destroy(stage.subject.object);
    stage.engine.StepFrames(1, kDt);
    EXPECT_EQ(clock.ParkedCount(), 0u);
}

}  // namespace
}  // namespace epoch

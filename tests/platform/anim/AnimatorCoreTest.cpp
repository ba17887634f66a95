/*
 * Tests the animator core by playing small JSON controllers through it and checking states, times,
 * fired events and poses after each update. Most tests share one weapon-holder controller, and
 * step sizes are often fractions such as 1/16 s, so that expected times are exact. An update takes
 * the transitions that are open, moves the time, collects the events passed and refreshes the
 * poses, and it can do this across several states when a clip ends midway. A steady layer has a
 * shorter way to advance. The later tests compare that way with ordinary advances down to the last
 * bit and check that it stops before the next event or end of pass.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/anim/AnimatorController.h"
#include "platform/anim/AnimatorControllerDesc.h"
#include "platform/anim/AnimatorCore.h"
#include "platform/base/Log.h"

namespace epoch {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// A weapon-holder's controller: idle, a shot played at the fire rate that calls ShotEnded at its
// release point, a looping walk with events at its start, middle and end, and an any-state death.
constexpr const char* kHolderJson = R"({
    "name": "Holder",
    "parameters": [{"name": "firerate", "type": "float", "default": 1}, {"name": "Shot", "type": "trigger"},
                   {"name": "Restart", "type": "trigger"}, {"name": "Walking", "type": "bool"},
                   {"name": "Dead", "type": "bool"}],
    "clips": [
        {"name": "Idle", "length": 2, "loop": true},
        {"name": "Shoot", "length": 1, "events": [{"time": 0.5, "function": "ShotEnded"}],
         "tracks": [{"path": "Hand/Weapon",
                     "position": [{"time": 0, "value": [0, 0, 0]}, {"time": 0.5, "value": [0, 0, -0.3]},
                                  {"time": 1, "value": [0, 0, 0]}],
                     "rotation": [{"time": 0, "value": [0, 0, 0]}, {"time": 1, "value": [-40, 0, 0]}]}]},
        {"name": "Walk", "length": 0.5, "loop": true,
         "events": [{"time": 0, "function": "StepStart"}, {"time": 0.5, "function": "StepMid"},
                    {"time": 1, "function": "StepEnd"}],
         "tracks": [{"path": "Body", "scale": [{"time": 0, "value": [1, 1, 1]}, {"time": 1, "value": [2, 2, 2]}]}]},
        {"name": "Die", "length": 1,
         "events": [{"time": 0, "function": "DieStart"}, {"time": 1, "function": "DieEnd"}]}],
    "layers": [{"name": "Base", "defaultState": "Idle",
        "states": [{"name": "Idle", "clip": "Idle"}, {"name": "Shoot", "clip": "Shoot", "speedParameter": "firerate"},
                   {"name": "Walk", "clip": "Walk"}, {"name": "Die", "clip": "Die"}],
        "transitions": [
            {"from": "Idle", "to": "Shoot", "conditions": [{"trigger": "Shot"}]},
            {"from": "Shoot", "to": "Idle", "onClipEnd": true},
            {"from": "Idle", "to": "Walk", "conditions": [{"bool": "Walking", "value": true}]},
            {"from": "Walk", "to": "Idle", "conditions": [{"bool": "Walking", "value": false}]},
            {"anyState": true, "to": "Die", "conditions": [{"bool": "Dead", "value": true}]},
            {"anyState": true, "to": "Shoot", "canTransitionToSelf": true, "conditions": [{"trigger": "Restart"}]}]}]})";

// Text that gives no description falls back to an empty one, so a controller always comes back and
// the mistake shows only in the log. Tests that depend on the JSON being right therefore check the
// error count.
AnimatorController Build(const char* json, Log& log) {
    std::optional<AnimatorControllerDesc> desc = AnimatorControllerDesc::FromJsonText(json, log);
    return AnimatorController(desc ? std::move(*desc) : AnimatorControllerDesc{}, log);
}

class AnimatorCoreTest : public ::testing::Test {
protected:
    // The sink is attached inside the controller's initializer because the constructor body would
    // run too late: the controller is already built by then, and its errors would go uncaptured.
    AnimatorCoreTest()
        : controller([this] {
              log.SetSink(&sink);
              return Build(kHolderJson, log);
          }()),
          animator(controller, log) {}

    // Updates and returns the functions reached.
    std::vector<std::string> Run(double dt) {
        animator.Update(dt);
        // The names are copied in firing order, so a result stays valid after a later update has
        // replaced the event list.
        std::vector<std::string> names;
        for (const AnimatorFiredEvent& event : animator.FiredEvents()) names.emplace_back(event.function);
        return names;
    }

    // Finds a pose by its path. The reference points into the animator's own list, so its values
    // should be read before the next update. An unknown path fails the test without stopping it
    // and gives a pose with nothing set.
    const AnimatorTrackPose& Pose(std::string_view path) const {
        for (const AnimatorTrackPose& pose : animator.Poses()) {
            if (pose.path == path) return pose;
        }
        // Static, so that the returned reference outlives the call.
        static const AnimatorTrackPose kNone{};
        ADD_FAILURE() << "no pose for " << path;
        return kNone;
    }

    // The order of these members matters: they are constructed from top to bottom, the
    // controller's initializer uses the sink and the log, and the animator is made from the
    // controller.
    CapturingLogSink sink;
    Log log;
    AnimatorController controller;
    AnimatorCore animator;
};

TEST_F(AnimatorCoreTest, StartsInTheDefaultStateWithoutErrors) {
    EXPECT_EQ(sink.CountErrors(), 0u);
    EXPECT_EQ(animator.CurrentStateName(0), "Idle");
    EXPECT_EQ(animator.NormalizedTime(0), 0.0);
    EXPECT_FLOAT_EQ(animator.GetFloat("firerate"), 1.0f);
}

TEST_F(AnimatorCoreTest, ATriggerIsLatchedUntilATransitionConsumesIt) {
    animator.SetTrigger("Shot");
    animator.SetTrigger("Shot");  // setting it again changes nothing
    EXPECT_TRUE(animator.IsTriggerSet("Shot"));
    // Takes the transition without moving time, so the steps that follow start from exactly 0.
    Run(0.0);
    EXPECT_TRUE(animator.IsInState(0, "Shoot"));
    EXPECT_FALSE(animator.IsTriggerSet("Shot"));

    // Shoot has no transition on the trigger: it waits, latched, through the shot...
    Run(0.25);
    animator.SetTrigger("Shot");
    Run(0.5);
    EXPECT_TRUE(animator.IsInState(0, "Shoot"));
    EXPECT_TRUE(animator.IsTriggerSet("Shot"));
    // ...and is consumed in the Idle the shot ends into, within the same update, which carries on
    // into the next shot with the rest of the time.
    Run(0.5);
    EXPECT_TRUE(animator.IsInState(0, "Shoot"));
    // The shot stood at 0.75 and the step is 0.5 s: 0.25 s finishes the clip, Idle is entered and
    // left at once, and the remaining 0.25 s goes into the new shot.
    EXPECT_NEAR(animator.NormalizedTime(0), 0.25, 1e-12);
    EXPECT_FALSE(animator.IsTriggerSet("Shot"));
}

TEST_F(AnimatorCoreTest, AResetTriggerFiresNothing) {
    animator.SetTrigger("Shot");
    animator.ResetTrigger("Shot");
    // The trigger was set and cleared between updates, so no transition ever saw it.
    Run(0.1);
    EXPECT_TRUE(animator.IsInState(0, "Idle"));
}

TEST_F(AnimatorCoreTest, BoolsSwitchBothWays) {
    animator.SetBool("Walking", true);
    Run(0.0);
    EXPECT_TRUE(animator.IsInState(0, "Walk"));
    // Unlike a trigger, a bool is not consumed by the transition it opens. It is still true here,
    // which keeps the walk from going back to Idle.
    Run(0.1);
    EXPECT_TRUE(animator.IsInState(0, "Walk"));
    animator.SetBool("Walking", false);
    Run(0.0);
    EXPECT_TRUE(animator.IsInState(0, "Idle"));
}

TEST_F(AnimatorCoreTest, AnAnyStateTransitionDoesNotRestartItsTargetUnlessAllowed) {
    animator.SetBool("Dead", true);
    Run(0.25);
    EXPECT_TRUE(animator.IsInState(0, "Die"));
    // Dead is still true, so the any-state transition stays open. If it could re-enter Die, each
    // update would start the clip again and the time would read 0.25.
    Run(0.25);
    EXPECT_NEAR(animator.NormalizedTime(0), 0.5, 1e-12);  // still dying, not restarted

    animator.Play("Shoot", 0, 0.6f);
    // Must be cleared first: with Dead still true, the any-state transition into Die would be open
    // from Shoot.
    animator.SetBool("Dead", false);
    animator.SetTrigger("Restart");
    Run(0.0);
    EXPECT_TRUE(animator.IsInState(0, "Shoot"));
    // Shoot was at 0.6, so a time of 0 shows it was entered again. The Restart transition allows
    // its own state as target.
    EXPECT_EQ(animator.NormalizedTime(0), 0.0);
}

// Changes a float, a trigger, a bool and the playing state, then expects a single Rebind to undo
// all of them.
TEST_F(AnimatorCoreTest, RebindReturnsToTheDefaults) {
    animator.SetFloat("firerate", 3);
    animator.SetTrigger("Shot");
    animator.SetBool("Walking", true);
    animator.Play("Walk", 0, 0.3f);
    animator.Rebind();
    EXPECT_TRUE(animator.IsInState(0, "Idle"));
    EXPECT_EQ(animator.NormalizedTime(0), 0.0);
    EXPECT_FLOAT_EQ(animator.GetFloat("firerate"), 1.0f);
    EXPECT_FALSE(animator.IsTriggerSet("Shot"));
    EXPECT_FALSE(animator.GetBool("Walking"));
    // One more update shows that neither the cleared trigger nor the cleared bool opens a
    // transition any more.
    Run(0.0);
    EXPECT_TRUE(animator.IsInState(0, "Idle"));
}

TEST_F(AnimatorCoreTest, TheSpeedParameterScalesPlaybackAndTheReleasePointMovesWithIt) {
    // Steps of 1/64 s add up exactly, so the update that reaches the release point is known.
    struct Case {
        float firerate;
        int releaseStep;
        int endStep;
    };
    // The clip lasts 1 s with its event at the middle. At rate 2 it takes 0.5 s, which is 32 steps
    // of 1/64 s with the release at step 16; at rate 0.5 it takes 128 steps with the release at
    // 64.
    const std::vector<Case> cases = {{1.0f, 32, 64}, {2.0f, 16, 32}, {0.5f, 64, 128}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.firerate);
        // The animator is shared by the cases, so each one starts from the default state and
        // parameters.
        animator.Rebind();
        animator.SetFloat("firerate", c.firerate);
        animator.SetTrigger("Shot");
        // Enters Shoot at time 0, so that step 1 is the first one to move the clip.
        Run(0.0);
        std::vector<int> releaseSteps;
        int endStep = 0;
        // The limit of 200 lies above the slowest case's 128 steps and keeps the loop finite if
        // the shot does not end.
        for (int step = 1; step <= 200 && endStep == 0; ++step) {
            if (!Run(1.0 / 64.0).empty()) releaseSteps.push_back(step);
            // The update that reaches the clip's end also takes the transition, so Idle is seen on
            // that very step.
            if (animator.IsInState(0, "Idle")) endStep = step;
        }
        EXPECT_THAT(releaseSteps, ElementsAre(c.releaseStep));
        EXPECT_EQ(endStep, c.endStep);
    }
}

TEST(AnimatorCoreFloor, AFloorKeepsAParameterDrivenStateMovingWhenTheParameterDropsToZeroOrBelow) {
    CapturingLogSink sink;
    Log log;
    log.SetSink(&sink);
    // The same shot with and without a floor of 0.25: a quarter of normal speed at most.
    const auto json = [](const char* floor) {
        return std::string(R"({"parameters": [{"name": "firerate", "type": "float", "default": 1},
            {"name": "Shot", "type": "trigger"}],
          "clips": [{"name": "Shoot", "length": 1, "events": [{"time": 0.5, "function": "ShotEnded"}]}],
          "layers": [{"name": "Base", "defaultState": "Idle",
            "states": [{"name": "Idle"}, {"name": "Shoot", "clip": "Shoot", "speedParameter": "firerate")") +
               floor + R"(}],
            "transitions": [{"from": "Idle", "to": "Shoot", "conditions": [{"trigger": "Shot"}]}]}]})";
    };
    // The floor is a piece of JSON put right after the speed parameter of the state, which is why
    // it brings its own leading comma.
    struct Case {
        const char* floor;
        float firerate;
        bool reachesRelease;  // within 2.5 s
    };
    for (const Case& c :
         {Case{"", 0.0f, false}, Case{"", -1.0f, false}, Case{R"(, "minSpeed": 0.25)", 0.0f, true},
          Case{R"(, "minSpeed": 0.25)", -3.0f, true}, Case{R"(, "minSpeed": 0.25)", 1.0f, true}}) {
        SCOPED_TRACE(std::string(c.floor) + " at " + std::to_string(c.firerate));
        AnimatorController controller = Build(json(c.floor).c_str(), log);
        AnimatorCore animator(controller, log);
        animator.SetFloat("firerate", c.firerate);
        animator.SetTrigger("Shot");
        animator.Update(0);
        bool released = false;
        // At a quarter of normal speed the event at 0.5 s is reached after 2 s, the eighth step of
        // 0.25 s. Without a floor, a rate of 0 or below does not get there in all ten steps.
        for (int step = 0; step < 10 && !released; ++step) {
            animator.Update(0.25);
            // The event list holds only what the latest update reached, so it has to be looked at
            // after each step.
            released = !animator.FiredEvents().empty();
        }
        EXPECT_EQ(released, c.reachesRelease);
    }
    EXPECT_EQ(sink.CountErrors(), 0u);
}

TEST_F(AnimatorCoreTest, LoopingEventsFireOncePerPassIncludingSeveralPassesInOneUpdate) {
    animator.SetBool("Walking", true);
    // Entering at time 0 reaches the event at 0, even in an update of no time.
    EXPECT_THAT(Run(0.0), ElementsAre("StepStart"));
    // The event at 0 was reached on entry and is now behind, so a second update of no time does
    // not repeat it.
    EXPECT_THAT(Run(0.0), IsEmpty());
    EXPECT_THAT(Run(0.125), IsEmpty());
    // Each 0.125 s is a quarter of the 0.5 s clip. This step ends exactly on 0.5, and an event at
    // the end of the span counts as reached.
    EXPECT_THAT(Run(0.125), ElementsAre("StepMid"));
    // At the wrap, the end of one pass comes before the start of the next.
    EXPECT_THAT(Run(0.25), ElementsAre("StepEnd", "StepStart"));
    EXPECT_THAT(Run(0.0625), IsEmpty());
    // 1.5 s is three passes of the 0.5 s clip: from 1.125 to 4.125.
    EXPECT_THAT(Run(1.5), ElementsAre("StepMid", "StepEnd", "StepStart", "StepMid", "StepEnd", "StepStart",
                                      "StepMid", "StepEnd", "StepStart"));
    // The time of a looping state keeps counting instead of wrapping: four passes are done and the
    // fifth is at 0.125.
    EXPECT_NEAR(animator.NormalizedTime(0), 4.125, 1e-12);
    for (const AnimatorFiredEvent& event : animator.FiredEvents()) EXPECT_EQ(event.layer, 0);
}

TEST_F(AnimatorCoreTest, AClipThatDoesNotLoopReachesItsEndEventOnceAndStops) {
    animator.SetBool("Dead", true);
    EXPECT_THAT(Run(0.0), ElementsAre("DieStart"));
    EXPECT_THAT(Run(0.5), IsEmpty());
    // The step goes far beyond the end of the clip. The end event still fires once, and the time
    // stops at exactly 1.
    EXPECT_THAT(Run(5.0), ElementsAre("DieEnd"));
    EXPECT_EQ(animator.NormalizedTime(0), 1.0);
    EXPECT_THAT(Run(1.0), IsEmpty());
}

TEST_F(AnimatorCoreTest, PlayAtATimeSkipsTheEventsItJumpsOver) {
    animator.Play("Shoot", 0, 0.7f);
    // The event at 0.5 lies behind the new time of 0.7 and does not fire, although the jump
    // started from before it.
    EXPECT_THAT(Run(0.0), IsEmpty());
    animator.Play("Shoot", 0, 0.2f);
    EXPECT_THAT(Run(0.0), IsEmpty());
    animator.Play("Shoot", 0, 0.5f);  // onto the event: it counts as jumped over
    EXPECT_THAT(Run(0.1), IsEmpty());
    animator.Play("Shoot", 0, 0.45f);
    // Moves from 0.45 to 0.55, so the event at 0.5 lies inside the span advanced.
    EXPECT_THAT(Run(0.1), ElementsAre("ShotEnded"));  // advancing over it fires it
    // Play at 0 starts the state afresh, like a transition into it.
    animator.SetBool("Walking", true);
    // Walking was set just before because otherwise the transition from Walk to Idle would be open
    // at the next update.
    animator.Play("Walk", 0, 0.0f);
    EXPECT_THAT(Run(0.0), ElementsAre("StepStart"));
}

TEST_F(AnimatorCoreTest, PlayClampsTheTimeOfAClipThatDoesNotLoop) {
    animator.Play("Shoot", 0, 3.0f);
    // The clamp is visible right after Play, with no update in between.
    EXPECT_EQ(animator.NormalizedTime(0), 1.0);
    animator.Play("Walk", 0, 2.5f);
    // A looping state keeps 2.5 as it is, meaning the middle of its third pass.
    EXPECT_EQ(animator.NormalizedTime(0), 2.5);
}

TEST_F(AnimatorCoreTest, UnknownNamesAreLoggedOnceAndIgnored) {
    animator.Play("Reload");
    animator.Play("Reload", 0, 0.5f);
    animator.Play("Shoot", 3);
    // Repeating the same mistake logs once. The six bad calls here give four messages: one for
    // "Reload", one for the missing layer, one for "speed" and one for the bool that was set as a
    // float.
    animator.SetFloat("speed", 2);
    animator.SetFloat("speed", 2);
    animator.SetFloat("Walking", 1);
    EXPECT_TRUE(animator.IsInState(0, "Idle"));
    // A setter of the wrong type is ignored, not converted, so the bool keeps its default.
    EXPECT_FALSE(animator.GetBool("Walking"));
    EXPECT_EQ(sink.Entries().size(), 4u);
    EXPECT_TRUE(sink.Contains(R"(Animator "Holder": Play of unknown state "Reload" on layer 0; ignored)"));
    EXPECT_TRUE(sink.Contains(R"(Animator "Holder": Play of "Shoot" on missing layer 3; ignored)"));
    EXPECT_TRUE(sink.Contains(R"(Animator "Holder": SetFloat of unknown parameter "speed"; ignored)"));
    EXPECT_TRUE(sink.Contains(R"(Animator "Holder": SetFloat of bool parameter "Walking"; ignored)"));
}

TEST_F(AnimatorCoreTest, ThePoseInterpolatesTheCurrentClip) {
    animator.SetTrigger("Shot");
    Run(0.0);
    Run(0.25);
    const AnimatorTrackPose& weapon = Pose("Hand/Weapon");
    ASSERT_TRUE(weapon.hasPosition);
    ASSERT_TRUE(weapon.hasRotation);
    EXPECT_FALSE(weapon.hasScale);
    // At 0.25 the position is halfway between its keys at 0 and 0.5, so half of -0.3. The rotation
    // has keys only at 0 and 1, so it is a quarter of the way to -40 degrees, which is -10.
    EXPECT_NEAR(weapon.position.z, -0.15f, 1e-6f);
    EXPECT_LT(Quat::Angle(weapon.rotation, Quat::Euler(-10, 0, 0)), 0.1f);
    // The list has an entry for each animated path of the controller even when the current clip
    // does not touch it. The flags tell which values are in use.
    EXPECT_FALSE(Pose("Body").hasScale);  // the walk is not playing

    // A looping clip shows the pose of the time within its current pass.
    animator.SetBool("Walking", true);
    animator.Play("Walk", 0, 1.25f);
    Run(0.0);
    EXPECT_FALSE(Pose("Hand/Weapon").hasPosition);
    ASSERT_TRUE(Pose("Body").hasScale);
    // Time 1.25 is 0.25 into the second pass, and the scale runs from 1 to 2 over a pass, which
    // gives 1.25.
    EXPECT_NEAR(Pose("Body").scale.y, 1.25f, 1e-6f);
}

// The steady advances of two layers stop at the first bound either reaches: here the upper
// layer's event comes a few frames before the lower layer's pass ends.
TEST(AnimatorCoreLayerTest, SteadyAdvancesStopAtTheNearestBoundOfAnyLayer) {
    Log log;
    const AnimatorController controller = Build(R"({
        "clips": [{"name": "Swing", "length": 1, "loop": true,
                   "tracks": [{"path": "Arm", "rotation": [{"time": 0, "value": [0, 0, 0]},
                                                           {"time": 1, "value": [0, 0, 90]}]}]},
                  {"name": "Wave", "length": 1, "events": [{"time": 0.5, "function": "Waved"}],
                   "tracks": [{"path": "Arm", "position": [{"time": 0, "value": [0, 2, 0]}]}]}],
        "layers": [{"states": [{"name": "Swing", "clip": "Swing"}]},
                   {"states": [{"name": "Wave", "clip": "Wave"}]}]})",
                                                log);
    AnimatorCore animator(controller, log);
    animator.Play("Swing", 0, 0.7f);
    animator.Play("Wave", 1, 0.25f);
    animator.Update(0.05);
    // The first update after Play has to work out the new situation in full. The second finds
    // nothing changed and can be steady.
    animator.Update(0.05);
    ASSERT_TRUE(animator.LastAdvanceSteady());
    // A copy has its own times and events, so it can look for the event frame while the original
    // stays where it is.
    AnimatorCore reference = animator;
    const std::vector<double> frames(40, 1.0 / 60.0);
    std::size_t reaching = 0;
    for (; reaching < frames.size(); ++reaching) {
        reference.Advance(frames[reaching]);
        if (!reference.FiredEvents().empty()) break;
    }
    // The wave is at 0.35 and needs 0.15 s to its event, about 9 frames. The swing is at 0.8 and
    // its pass ends after 0.2 s, about 12 frames.
    ASSERT_LT(reaching, 12u) << "the event comes before the swing's pass ends";
    AnimatorCore stepped = animator;
    for (std::size_t i = 0; i < reaching; ++i) stepped.Advance(frames[i]);

    // The return value is how many frames were covered. The frame that would reach the event is
    // left out, so that an ordinary advance can fire it.
    EXPECT_EQ(animator.AdvanceSteady(frames), reaching);
    for (int layer = 0; layer < 2; ++layer)
        EXPECT_EQ(std::bit_cast<std::uint64_t>(animator.NormalizedTime(layer)),
                  std::bit_cast<std::uint64_t>(stepped.NormalizedTime(layer)))
            << "layer " << layer;
}

// Two layers driving one arm: the upper layer wins where both animate.
TEST(AnimatorCoreLayerTest, LaterLayersOverrideWhatTheyAnimate) {
    Log log;
    CapturingLogSink sink;
    log.SetSink(&sink);
    const AnimatorController controller = Build(R"({
        "clips": [{"name": "Swing", "length": 1, "loop": true,
                   "tracks": [{"path": "Arm", "position": [{"time": 0, "value": [1, 0, 0]}],
                               "rotation": [{"time": 0, "value": [0, 0, 0]}, {"time": 1, "value": [0, 0, 90]}]}]},
                  {"name": "Wave", "length": 1, "events": [{"time": 0.5, "function": "Waved"}],
                   "tracks": [{"path": "Arm", "position": [{"time": 0, "value": [0, 2, 0]}]}]}],
        "layers": [{"states": [{"name": "Swing", "clip": "Swing"}]},
                   {"states": [{"name": "Empty"}, {"name": "Wave", "clip": "Wave"}]}]})",
                                                log);
    ASSERT_EQ(sink.CountErrors(), 0u);
    AnimatorCore animator(controller, log);
    animator.Update(0.25);
    // Both layers animate "Arm", and they share a single pose for that path.
    ASSERT_EQ(animator.Poses().size(), 1u);
    EXPECT_EQ(animator.Poses()[0].position, Vec3(1, 0, 0));
    // A quarter of the swing's 90 degrees. The upper layer is still in its first state, which has
    // no clip and so changes nothing.
    EXPECT_LT(Quat::Angle(animator.Poses()[0].rotation, Quat::Euler(0, 0, 22.5f)), 0.1f);

    animator.Play("Wave", 1, 0.25f);
    // The swing goes from 0.25 to 0.75, so its rotation is 67.5 degrees, while the wave goes from
    // 0.25 to 0.75 and passes its event at 0.5.
    animator.Update(0.5);
    const AnimatorTrackPose& arm = animator.Poses()[0];
    EXPECT_EQ(arm.path, "Arm");
    // The override works per channel: the wave has position keys and replaces the swing's
    // position, but having no rotation keys it leaves the rotation alone.
    EXPECT_EQ(arm.position, Vec3(0, 2, 0));
    EXPECT_LT(Quat::Angle(arm.rotation, Quat::Euler(0, 0, 67.5f)), 0.1f);  // still the swing's
    ASSERT_EQ(animator.FiredEvents().size(), 1u);
    EXPECT_EQ(animator.FiredEvents()[0].function, "Waved");
    EXPECT_EQ(animator.FiredEvents()[0].layer, 1);
}

// One controller per condition kind, switching from Idle to Target when the condition holds.
TEST(AnimatorCoreConditionTest, NumericConditionsCompareAsAuthored) {
    struct Case {
        const char* name;
        AnimatorParameterType type;
        AnimatorConditionMode mode;
        double threshold;
        double value;
        bool switches;
    };
    using Type = AnimatorParameterType;
    using Mode = AnimatorConditionMode;
    // Greater and Less are strict, which the cases with equal value and threshold pin down. The
    // float one uses 0.5, which float and double both hold exactly, so rounding cannot decide the
    // result.
    const std::vector<Case> cases = {
        {"float above", Type::Float, Mode::Greater, 0.5, 0.6, true},
        {"float at is not above", Type::Float, Mode::Greater, 0.5, 0.5, false},
        {"float below", Type::Float, Mode::Less, 0.5, 0.4, true},
        {"float above is not below", Type::Float, Mode::Less, 0.5, 0.6, false},
        {"int equal", Type::Int, Mode::Equals, 3, 3, true},
        {"int not equal", Type::Int, Mode::Equals, 3, 4, false},
        {"int differs", Type::Int, Mode::NotEquals, 3, 4, true},
        {"int above", Type::Int, Mode::Greater, 3, 4, true},
        {"int below", Type::Int, Mode::Less, 3, 3, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Log log;
        CapturingLogSink sink;
        log.SetSink(&sink);
        // The description is filled in directly, without JSON, so only the controller and the
        // animator are under test.
        AnimatorControllerDesc desc;
        desc.parameters.push_back({"p", c.type, 0, 0, false});
        AnimatorLayerDesc layer;
        // Neither state has a clip; conditions are evaluated all the same.
        layer.states = {{"Idle", "", 1, ""}, {"Target", "", 1, ""}};
        layer.transitions.push_back({false, "Idle", "Target", {{c.mode, "p", c.threshold}}, false, false});
        desc.layers.push_back(layer);
        const AnimatorController controller(desc, log);
        AnimatorCore animator(controller, log);
        // The setter has to match the declared type, because a mismatched one is logged and
        // ignored, which would fail the error check below.
        if (c.type == Type::Float) {
            animator.SetFloat("p", static_cast<float>(c.value));
        } else {
            animator.SetInteger("p", static_cast<int>(c.value));
        }
        animator.Update(0.0);
        EXPECT_EQ(animator.IsInState(0, "Target"), c.switches);
        EXPECT_EQ(sink.CountErrors(), 0u);
    }
}

// A layer whose frame only moves its time takes a short path; these catch it going stale.
TEST_F(AnimatorCoreTest, TheShortAdvanceGivesWayToWhateverChangedSinceItWasFound) {
    // A speed change: the shot's time moves at the new rate from the next frame (steps of 1/16 s
    // add up exactly).
    animator.SetTrigger("Shot");
    Run(0.0);
    Run(0.0625);
    Run(0.0625);
    animator.SetFloat("firerate", 4.0f);
    Run(0.0625);
    // Two steps at rate 1 bring the shot to 0.125, and one at rate 4 adds 0.25. A stale rate would
    // give 0.1875.
    EXPECT_EQ(animator.NormalizedTime(0), 0.375);
    // An event inside the span advanced, and one exactly at its end.
    EXPECT_THAT(Run(0.0625), ElementsAre("ShotEnded"));
    animator.SetBool("Walking", true);
    animator.Play("Walk", 0, 0.25f);
    Run(0.0);
    Run(0.0625);
    // The walk was at 0.375 after the previous step, and each 1/16 s adds 0.125, so this step
    // lands exactly on the event.
    EXPECT_THAT(Run(0.0625), ElementsAre("StepMid"));
    EXPECT_EQ(animator.NormalizedTime(0), 0.5);
    // Play back into an earlier pass of the same state: the events between are ahead again.
    EXPECT_THAT(Run(0.5), ElementsAre("StepEnd", "StepStart", "StepMid"));
    Run(0.0625);
    animator.Play("Walk", 0, 0.25f);
    // Play went back from 1.625 to 0.25. A remembered next event from the later pass would miss
    // the one at 0.5.
    EXPECT_THAT(Run(0.125), ElementsAre("StepMid"));
    // A transition that becomes possible (a bool, a trigger) is taken at the next frame.
    Run(0.0625);
    animator.SetBool("Walking", false);
    Run(0.0625);
    EXPECT_TRUE(animator.IsInState(0, "Idle"));
    Run(0.0625);
    animator.SetTrigger("Restart");
    Run(0.0);
    EXPECT_TRUE(animator.IsInState(0, "Shoot"));
    // Rebind: the default state from time 0.
    Run(0.0625);
    animator.Rebind();
    Run(0.125);
    EXPECT_TRUE(animator.IsInState(0, "Idle"));
    // The idle clip lasts 2 s, so 0.125 s is 0.0625 of it.
    EXPECT_EQ(animator.NormalizedTime(0), 0.0625);
    // An ended clip stands still until a transition leaves it.
    animator.SetBool("Dead", true);
    Run(0.0);
    Run(2.0);
    Run(0.0625);
    EXPECT_EQ(animator.NormalizedTime(0), 1.0);
    // Cleared before the restart, since the any-state transition to Die would otherwise be open
    // again as soon as Shoot is entered.
    animator.SetBool("Dead", false);
    animator.SetTrigger("Restart");
    Run(0.0625);
    EXPECT_TRUE(animator.IsInState(0, "Shoot"));
    EXPECT_EQ(sink.CountErrors(), 0u);
}

// The same script played on two animators, one of which sets the fire rate to the value it holds
// every frame: a change of a parameter that changes nothing, after which every shortcut is
// found anew. States, times (to the bit), events and poses must agree frame by frame.
TEST_F(AnimatorCoreTest, TheShortAdvanceMatchesTheFullOneToTheBit) {
    // Shares the controller but has its own parameters, times and events.
    AnimatorCore reference(controller, log);
    std::uint32_t seed = 12345;
    // A small generator with a fixed seed, so a failing frame comes back on every run. Unsigned
    // arithmetic wraps by definition, and the shift drops the lowest bits, which repeat quickly in
    // a generator of this kind.
    const auto next = [&seed](std::uint32_t range) {
        seed = seed * 1664525u + 1013904223u;
        return (seed >> 8) % range;
    };
    // The ordinary frame time appears three times to make it more likely. The 0.0 and the 2.5
    // cover updates without time and updates that run over several passes.
    const double steps[] = {1.0 / 60.0, 1.0 / 30.0, 0.013, 0.0, 0.37, 1.0 / 60.0, 1.0 / 60.0, 2.5};
    const auto both = [&](auto&& action) {
        action(animator);
        action(reference);
    };
    for (int frame = 0; frame < 6000; ++frame) {
        SCOPED_TRACE(frame);
        // Only 7 of the 40 values change anything, so there are long quiet stretches in which the
        // short advance is in use.
        switch (next(40)) {
            case 0:
                both([](AnimatorCore& a) { a.SetTrigger("Shot"); });
                break;
            case 1:
                both([&](AnimatorCore& a) { a.SetBool("Walking", frame % 3 != 0); });
                break;
            case 2: {
                // Drawn once, outside the action. Drawing inside it would give the two animators
                // different values. The range is 0.25 to 3.75.
                const float rate = 0.25f + 0.5f * static_cast<float>(next(8));
                both([rate](AnimatorCore& a) { a.SetFloat("firerate", rate); });
                break;
            }
            case 3: {
                // Goes from 0 to 2.375 in steps of an eighth, so it also covers times beyond the
                // end of the shot and later passes of the walk.
                const float time = 0.125f * static_cast<float>(next(20));
                const char* state = next(2) == 0 ? "Walk" : "Shoot";
                both([&](AnimatorCore& a) { a.Play(state, 0, time); });
                break;
            }
            case 4:
                both([&](AnimatorCore& a) { a.SetBool("Dead", frame % 2 == 0); });
                break;
            case 5:
                both([](AnimatorCore& a) { a.SetTrigger("Restart"); });
                break;
            case 6:
                // A second draw makes Rebind rarer, about one frame in 160, so that longer
                // histories can build up.
                if (next(4) == 0) both([](AnimatorCore& a) { a.Rebind(); });
                break;
            default:
                break;
        }
        // Applied to the reference alone: this is what keeps it off the short advance while its
        // values stay the same.
        reference.SetFloat("firerate", reference.GetFloat("firerate"));
        const double dt = steps[next(8)];
        animator.Update(dt);
        reference.Update(dt);
        ASSERT_EQ(animator.CurrentStateName(0), reference.CurrentStateName(0));
        ASSERT_EQ(std::bit_cast<std::uint64_t>(animator.NormalizedTime(0)),
                  std::bit_cast<std::uint64_t>(reference.NormalizedTime(0)));
        // Has to hold before the loop, which uses one index for both lists.
        ASSERT_EQ(animator.FiredEvents().size(), reference.FiredEvents().size());
        for (std::size_t i = 0; i < animator.FiredEvents().size(); ++i)
            ASSERT_EQ(animator.FiredEvents()[i].function, reference.FiredEvents()[i].function);
        ASSERT_EQ(animator.Poses().size(), reference.Poses().size());
        for (std::size_t i = 0; i < animator.Poses().size(); ++i) {
            const AnimatorTrackPose& a = animator.Poses()[i];
            const AnimatorTrackPose& b = reference.Poses()[i];
            ASSERT_EQ(a.hasPosition, b.hasPosition);
            ASSERT_EQ(a.hasScale, b.hasScale);
            if (a.hasPosition) {
                // The shot's position keys differ only in z.
                ASSERT_EQ(a.position.z, b.position.z);
            }
            if (a.hasScale) {
                // The walk's scale keys are equal on all three axes, so one axis stands for them.
                ASSERT_EQ(a.scale.x, b.scale.x);
            }
        }
    }
    EXPECT_EQ(sink.CountErrors(), 0u);
}

TEST_F(AnimatorCoreTest, AdvanceSteadyMakesAdvancesSumsAndStopsBeforeTheFrameThatReachesABound) {
    AnimatorCore reference(controller, log);
    // Loops over pointers so that the updates reach the two animators themselves and not copies.
    for (AnimatorCore* core : {&animator, &reference}) {
        core->SetBool("Walking", true);
        core->Update(0.01);
        core->Update(0.01);  // nothing set since the frame before: a steady step
    }
    ASSERT_TRUE(animator.IsInState(0, "Walk"));
    ASSERT_TRUE(animator.LastAdvanceSteady());
    // The walk's pass is half a second; its next event is at its middle.
    const std::vector<double> frames(40, 1.0 / 60.0);
    std::size_t reaching = 0;
    // Ends with the index of the frame that fires the event, which is also the number of frames
    // that can be covered before it.
    while (reaching < frames.size()) {
        reference.Advance(frames[reaching]);
        if (!reference.FiredEvents().empty()) break;
        ++reaching;
    }
    ASSERT_LT(reaching, frames.size());
    ASSERT_EQ(reference.FiredEvents()[0].function, "StepMid");
    // After 0.02 s the walk is at 0.04, and its event at 0.5 is 0.23 s away. That lies between 13
    // frames, about 0.217 s, and 14 frames, about 0.233 s, so the horizon is a time in seconds.
    const double horizon = animator.SteadyHorizon();
    EXPECT_GT(horizon, static_cast<double>(reaching) / 60.0 - 1e-9);
    EXPECT_LT(horizon, static_cast<double>(reaching + 1) / 60.0 + 1e-9);

    // Offered 40 frames, it takes only those that stay short of the event.
    EXPECT_EQ(animator.AdvanceSteady(frames), reaching);
    // A third animator is needed because the reference has already gone past the event.
    AnimatorCore stepped(controller, log);
    stepped.SetBool("Walking", true);
    stepped.Update(0.01);
    stepped.Update(0.01);
    for (std::size_t i = 0; i < reaching; ++i) stepped.Advance(frames[i]);
    EXPECT_EQ(std::bit_cast<std::uint64_t>(animator.NormalizedTime(0)),
              std::bit_cast<std::uint64_t>(stepped.NormalizedTime(0)));
    // The frame that reaches the event is the ordinary advance's, as is everything after it.
    animator.Advance(frames[reaching]);
    // The event left out by the steady advance fires now, once, and the time matches a reference
    // that made all its advances one at a time.
    ASSERT_EQ(animator.FiredEvents().size(), 1u);
    EXPECT_EQ(animator.FiredEvents()[0].function, "StepMid");
    EXPECT_EQ(std::bit_cast<std::uint64_t>(animator.NormalizedTime(0)),
              std::bit_cast<std::uint64_t>(reference.NormalizedTime(0)));
    // A layer that left its steady advance (a parameter set since) covers nothing.
    animator.SetFloat("firerate", 2.0f);
    // The walk does not even use this parameter. Setting any value ends the steady state until an
    // ordinary advance has looked at the layer again, so callers must be ready for a result of 0.
    EXPECT_EQ(animator.AdvanceSteady(frames), 0u);
}

}  // namespace
}  // namespace epoch

/*
 * Drives an Animator inside a real Engine, stepped in fixed frames, and judges it by what shows
 * from outside: the transforms of the animated children, the event functions called on components,
 * the state and parameter getters, and the log. A controller parsed from JSON is shared by the
 * animators, and objects built to match its track paths are animated through it. Most tests set a
 * trigger or a state, step a number of frames and compare with times worked out by hand. Key and
 * event times in the JSON are fractions of the clip, so 0.6 of the half-second shot falls at 0.3
 * s, which is frame 18.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/anim/AnimationEvents.h"
#include "platform/anim/Animator.h"
#include "platform/anim/AnimatorController.h"
#include "platform/anim/AnimatorControllerDesc.h"
#include "platform/base/Log.h"
#include "platform/scene/Engine.h"
#include "platform/scene/SceneObject.h"

namespace epoch {
namespace {

using ::testing::ElementsAre;

// Frame counts throughout rest on this step: 15 frames are 0.25 s, half the shot at rate 1, and 30
// frames are the whole shot.
constexpr float kDt = 1.0f / 60.0f;

// A gun: idle until the "Shot" trigger, then a half-second shot whose speed the "firerate" float
// scales, with its release point ("ShotEnded", then "Recoiled") at 0.6 and a recoil of the weapon
// along local z; back to idle when the shot ends. Idle announces each of its passes with
// "IdleStarted".
constexpr const char* kGunJson = R"({
    "name": "Gun",
    "parameters": [{"name": "firerate", "type": "float", "default": 1}, {"name": "Shot", "type": "trigger"}],
    "clips": [{"name": "Idle", "length": 1, "loop": true, "events": [{"time": 0, "function": "IdleStarted"}],
               "tracks": [{"path": "Hand/Weapon", "position": [{"time": 0, "value": [0, 0, 0]}]}]},
              {"name": "Shoot", "length": 0.5, "events": [{"time": 0.6, "function": "ShotEnded"},
                                                  {"time": 0.6, "function": "Recoiled"}],
               "tracks": [{"path": "Hand/Weapon",
                           "position": [{"time": 0, "value": [0, 0, 0]}, {"time": 1, "value": [0, 0, -0.3]}]}]}],
    "layers": [{"defaultState": "Idle",
                "states": [{"name": "Idle", "clip": "Idle"},
                           {"name": "Shoot", "clip": "Shoot", "speedParameter": "firerate"}],
                "transitions": [{"from": "Idle", "to": "Shoot", "conditions": [{"trigger": "Shot"}]},
                                {"from": "Shoot", "to": "Idle", "onClipEnd": true}]}]})";

// The controller is const and held by shared pointer, so one instance can serve several animators,
// while the parameters and playback state that the tests compare belong to each animator.
std::shared_ptr<const AnimatorController> LoadController(Log& log) {
    std::optional<AnimatorControllerDesc> desc = AnimatorControllerDesc::FromJsonText(kGunJson, log);
    return std::make_shared<const AnimatorController>(std::move(*desc), log);
}

// Receives the gun's events and records them in order. With `retrigger` it orders the next
// shot at each release point, as the game's weapon does, so shots follow one another.
class ShotCounter : public Component {
public:
    EPOCH_COMPONENT(ShotCounter)

    void ShotEnded() {
        // Recorded before the hooks below run, so that events raised by a nested update inside
        // onShot are listed after this one.
        calls.push_back("ShotEnded");
        ++shots;
        // The trigger is set while the shot still has 40 % to play. It stays latched until the
        // clip ends and idle takes it, so shots follow each other one clip length apart.
        if (retrigger) Object().GetComponent<Animator>()->SetTrigger("Shot");
        if (onShot) onShot(*this);
    }
    void Recoiled() { calls.push_back("Recoiled"); }
    void IdleStarted() { calls.push_back("IdleStarted"); }

    // Counts release points only, whereas calls keeps every received event in order of arrival.
    int shots = 0;
    bool retrigger = false;
    std::vector<std::string> calls;
    // Optional hook, run last at each release point. It may act on the animator that is delivering
    // the event.
    std::function<void(ShotCounter&)> onShot;
};

// Answers to the same event name as ShotCounter, so one object can carry a receiver that throws
// next to one that works.
class Jammed : public Component {
public:
    EPOCH_COMPONENT(Jammed)
    void ShotEnded() { throw std::runtime_error("jammed"); }
};

// Forms a pair with ReceiverDerived to show which registration serves a component: the base
// class's one, or one made for its exact class. Separate counters tell the two apart.
class ReceiverBase : public Component {
public:
    EPOCH_COMPONENT(ReceiverBase)
    void OnBase() { ++baseCalls; }
    int baseCalls = 0;
};

class ReceiverDerived : public ReceiverBase {
public:
    EPOCH_COMPONENT(ReceiverDerived)
    void OnDerived() { ++derivedCalls; }
    int derivedCalls = 0;
};

// Callers name the fields with designated initialisers, which C++ accepts only in declaration
// order, so reordering the fields can break calls such as the one giving name and then
// withCounter.
struct GunOptions {
    std::string name = "Gun";
    // Used only for an object in the scene; with asTemplate set it is ignored.
    SceneObject* parent = nullptr;
    bool asTemplate = false;
    bool withCounter = true;
    bool withWeapon = true;
};

// Plain pointers to parts that the world creates and destroys. The counter and weapon stay null
// when the options leave them out, and after Destroy and the end of that frame none of the
// pointers may be used.
struct Gun {
    SceneObject* object = nullptr;
    Animator* animator = nullptr;
    ShotCounter* counter = nullptr;
    SceneObject* weapon = nullptr;
};

// Gives each test its own engine, log and event registrations, so a registration added in one test
// does not reach the next.
class AnimatorTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The sink comes first, so that errors logged while the scene and the controller load are
        // captured too.
        engine.GetLog().SetSink(&log);
        // The scene's setup function is empty: each test builds the objects it needs.
        engine.Scenes().RegisterScene("S", [](Engine&) {});
        engine.Scenes().LoadScene("S");
        controller = LoadController(engine.GetLog());
        AnimationEvents& events = AnimationEvents::Of(engine);
        events.Register<ShotCounter>("ShotEnded", &ShotCounter::ShotEnded);
        events.Register<ShotCounter>("Recoiled", &ShotCounter::Recoiled);
        events.Register<ShotCounter>("IdleStarted", &ShotCounter::IdleStarted);
    }

    // The gun object with Hand/Weapon below it, in the scene or as a template.
    Gun MakeGun(const GunOptions& options = {}) {
        World& world = engine.GetWorld();
        Gun gun;
        gun.object = options.asTemplate ? world.CreateTemplate(options.name)
                                        : world.CreateObject(options.name, options.parent);
        if (options.withWeapon) {
            // The names Hand and Weapon must spell the track path "Hand/Weapon" in the controller,
            // as the animator finds its target by that path.
            SceneObject* hand = world.CreateObject("Hand", gun.object);
            gun.weapon = world.CreateObject("Weapon", hand);
        }
        if (options.withCounter) gun.counter = gun.object->AddComponent<ShotCounter>();
        // Added last, so the children and the receiver are already in place whenever the animator
        // first looks for them.
        gun.animator = gun.object->AddComponent<Animator>(controller);
        return gun;
    }
    // Collects the parts of a copied gun. The pointers held for the template lead to the
    // template's own parts, so those of a copy must be looked up from its root.
    static Gun Find(SceneObject* object) {
        return {object, object->GetComponent<Animator>(), object->GetComponent<ShotCounter>(),
                object->FindDescendant("Hand/Weapon")};
    }
    // Rounds to the nearest frame count instead of truncating: kDt as a float is slightly above
    // 1/60, so 0.3 / kDt comes out just under 18 and a plain cast would run 17 frames.
    void Seconds(double seconds) { engine.StepFrames(static_cast<int>(std::lround(seconds / kDt)), kDt); }

    // Declared before the engine, which holds a pointer to it. Members are destroyed in reverse
    // order, so the sink outlives the engine.
    CapturingLogSink log;
    Engine engine;
    std::shared_ptr<const AnimatorController> controller;
};

// Checks both the first release and the long-run rate. At rate 1 the releases fall at 0.3, 0.8,
// 1.3, 1.8, 2.3 and 2.8 s, six in three seconds. At rate 4 a shot lasts 7.5 frames, and 24 of them
// fit only if no time is lost in passing from one shot through idle to the next; one lost frame
// per shot would leave 21.
TEST_F(AnimatorTest, FireRateScalesTheShotSoTheReleasePointComesAtTheRate) {
    struct Case {
        float fireRate;
        int shotsInThreeSeconds;
    };
    // Shot k is released at (k + 0.6) x 0.5 s / rate.
    for (const Case& c : {Case{0.5f, 3}, Case{1, 6}, Case{2, 12}, Case{4, 24}}) {
        SCOPED_TRACE(c.fireRate);
        Gun gun = MakeGun();
        gun.counter->retrigger = true;
        gun.animator->SetFloat("firerate", c.fireRate);
        gun.animator->SetTrigger("Shot");
        const double firstShot = 0.3 / c.fireRate;
        // Stops short of the release and then steps three frames across it. At rate 1 the quotient
        // is just under 18, truncated to 17, less one gives 16 frames; 16 + 3 = 19 passes frame
        // 18. At rate 4 it is 3 and then 6 frames around 4.5, still well before the second release
        // at frame 12.
        const int framesBefore = static_cast<int>(firstShot / kDt) - 1;
        engine.StepFrames(framesBefore, kDt);
        EXPECT_EQ(gun.counter->shots, 0);
        engine.StepFrames(3, kDt);
        EXPECT_EQ(gun.counter->shots, 1);
        // Completes 180 frames, three seconds, counted from the trigger; at rate 1 that is 161
        // more.
        engine.StepFrames(180 - framesBefore - 3, kDt);
        EXPECT_EQ(gun.counter->shots, c.shotsInThreeSeconds);
        engine.GetWorld().Destroy(gun.object);
        // Destroy takes effect at the end of a frame, so this one clears the old gun away before
        // the next case starts.
        engine.StepFrames(1, kDt);
    }
    EXPECT_EQ(log.CountErrors(), 0u);
}

TEST_F(AnimatorTest, ATriggerLatchesUntilATransitionTakesIt) {
    Gun gun = MakeGun();
    gun.animator->SetTrigger("Shot");
    gun.animator->SetTrigger("Shot");  // setting a set trigger again is no second shot
    engine.StepFrames(1, kDt);
    EXPECT_TRUE(gun.animator->IsInState(0, "Shoot"));
    EXPECT_FALSE(gun.animator->IsTriggerSet("Shot"));

    // Set during the shot, where nothing takes it: it waits for idle, then shoots again.
    gun.animator->SetTrigger("Shot");
    // Now at frame 19, just past the release at 18 but before the shot ends at 30, so the second
    // trigger is still waiting.
    Seconds(0.3);
    EXPECT_TRUE(gun.animator->IsTriggerSet("Shot"));
    EXPECT_EQ(gun.counter->shots, 1);
    // Reaches frame 49. The second shot began at 0.5 s and is released at 0.8 s, which is frame
    // 48.
    Seconds(0.5);
    EXPECT_EQ(gun.counter->shots, 2);
    // A further second would show a third shot if the trigger had not been used up by the second.
    Seconds(1.0);
    EXPECT_EQ(gun.counter->shots, 2);
    EXPECT_TRUE(gun.animator->IsInState(0, "Idle"));
}

TEST_F(AnimatorTest, ThePoseIsWrittenToTheChildFoundByPathAndFollowsAReplacement) {
    Gun gun = MakeGun();
    const Quat tilt = Quat::Euler(10, 0, 0);
    gun.weapon->GetTransform().SetLocalRotation(tilt);
    gun.animator->SetTrigger("Shot");
    engine.StepFrames(15, kDt);  // a quarter second: halfway through the shot
    EXPECT_NEAR(gun.weapon->GetTransform().LocalPosition().z, -0.15f, 1e-4f);
    EXPECT_EQ(gun.weapon->GetTransform().LocalRotation(), tilt);  // no rotation track: left alone

    // A weapon swapped for a new one under the same path: the new one takes over.
    SceneObject* hand = gun.weapon->Parent();
    // The old weapon lives until the end of the frame, so for a short while two children share the
    // path and the animator has to settle on the new one.
    engine.GetWorld().Destroy(gun.weapon);
    SceneObject* replacement = engine.GetWorld().CreateObject("Weapon", hand);
    // The shot stood at 0.25 s and ends at 0.5 s, so the gun is idle again and the next 15 frames
    // once more reach the middle of a shot.
    Seconds(0.5);  // to the end of the shot
    gun.animator->SetTrigger("Shot");
    engine.StepFrames(15, kDt);
    EXPECT_NEAR(replacement->GetTransform().LocalPosition().z, -0.15f, 1e-4f);
    EXPECT_EQ(log.CountErrors(), 0u);
}

// An arm held at a tilt and one swinging. A held pose is sampled once and written every frame
// without normalising again; a child turned by someone else since, or a new child under the
// path, must get the pose again, to the bits SetLocalRotation of the clip's turn gives.
constexpr const char* kArmsJson = R"({
    "name": "Arms",
    "clips": [{"name": "Hold", "length": 1, "loop": true,
               "tracks": [{"path": "Held", "rotation": [{"time": 0, "value": [30, 0, 0]}]},
                          {"path": "Swung", "rotation": [{"time": 0, "value": [0, 0, 0]},
                                                         {"time": 1, "value": [0, 90, 0]}]}]}],
    "layers": [{"states": [{"name": "Hold", "clip": "Hold"}]}]})";

TEST_F(AnimatorTest, ARotationIsWrittenAgainWhereTheChildNoLongerHoldsIt) {
    std::optional<AnimatorControllerDesc> desc =
        AnimatorControllerDesc::FromJsonText(kArmsJson, engine.GetLog());
    // Stops the test before the dereference below if the JSON was rejected.
    ASSERT_TRUE(desc.has_value());
    const auto arms = std::make_shared<const AnimatorController>(std::move(*desc), engine.GetLog());
    // Compares bytes, so a value off in its last bit, or a -0 in place of 0, counts as different.
    const auto sameBits = [](const Quat& a, const Quat& b) { return std::memcmp(&a, &b, sizeof(Quat)) == 0; };
    const Quat heldPose = Quat::Euler(30, 0, 0).Normalized();
    const Quat other = Quat::Euler(0, 0, 45);

    // One way of disturbing the held arm between frames. Every case must end with the held pose on
    // the arm that the function returns.
    struct Case {
        const char* name;
        // Done between two frames to the figure's held arm; returns the arm to look at.
        std::function<SceneObject*(World&, SceneObject& figure, SceneObject& held)> meddle;
    };
    // The lambdas capture the local quaternions by reference, so they may only run within this
    // test.
    const Case cases[] = {
        {"turned by gameplay",
         [&](World&, SceneObject&, SceneObject& held) {
             held.GetTransform().SetLocalRotation(other);
             return &held;
         }},
        {"turned away and back to the same bits",
         [&](World&, SceneObject&, SceneObject& held) {
             // Writes twice but leaves the bits as they were, so the arm was touched although its
             // value did not change.
             held.GetTransform().SetLocalRotation(other);
             held.GetTransform().SetLocalRotation(heldPose);
             return &held;
         }},
        {"replaced by a new child",
         [&](World& world, SceneObject& figure, SceneObject& held) {
             world.Destroy(&held);
             SceneObject* replacement = world.CreateObject("Held", &figure);
             // Starts the new child at a different turn, so it can only match the held pose if the
             // animator has written it.
             replacement->GetTransform().SetLocalRotation(other);
             return replacement;
         }},
        {"untouched", [&](World&, SceneObject&, SceneObject& held) { return &held; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        World& world = engine.GetWorld();
        SceneObject* figure = world.CreateObject("Figure");
        SceneObject* held = world.CreateObject("Held", figure);
        SceneObject* swung = world.CreateObject("Swung", figure);
        figure->AddComponent<Animator>(arms);
        // Lets the held pose be written over several frames before anything is disturbed.
        engine.StepFrames(3, kDt);
        ASSERT_TRUE(sameBits(held->GetTransform().LocalRotation(), heldPose));
        const Quat swungBefore = swung->GetTransform().LocalRotation();

        SceneObject* arm = c.meddle(world, *figure, *held);
        // The destroyed child goes at the end of the frame; the new one is posed from the next.
        engine.StepFrames(2, kDt);
        EXPECT_TRUE(sameBits(arm->GetTransform().LocalRotation(), heldPose));
        // Shows that the clip kept advancing. Without it, an animator that had stopped would still
        // pass the untouched case.
        EXPECT_FALSE(sameBits(swung->GetTransform().LocalRotation(), swungBefore));
        world.Destroy(figure);
        engine.StepFrames(1, kDt);
    }
    // The replacement is created before another frame runs, so no error about a child missing from
    // the path is expected either.
    EXPECT_EQ(log.CountErrors(), 0u);
}

TEST_F(AnimatorTest, AMissingChildIsLoggedOnceAndTheRestStillPlays) {
    Gun gun = MakeGun({.withWeapon = false});
    gun.counter->retrigger = true;
    gun.animator->SetTrigger("Shot");
    Seconds(1.0);
    // Rebind and the update after it give the animator a fresh occasion to report the missing
    // child; the count below must still be one after both seconds of play.
    gun.animator->Rebind();
    gun.animator->Update(0);
    Seconds(1.0);
    // Events have to arrive although the clip's only track has no target.
    EXPECT_GT(gun.counter->shots, 0);
    EXPECT_EQ(log.CountErrors(), 1u);
    EXPECT_TRUE(log.Contains(
        "Animator \"Gun\" on \"Gun\": no child \"Hand/Weapon\" to animate; its tracks are skipped"));
}

TEST_F(AnimatorTest, PlayAtANormalisedTimeFiresNothingItSkips) {
    Gun gun = MakeGun();
    // A scrub: the shot held (rate 0) and placed frame by frame past its release point.
    gun.animator->SetFloat("firerate", 0);
    for (float at : {0.1f, 0.3f, 0.5f, 0.7f, 0.9f}) {
        SCOPED_TRACE(at);
        gun.animator->Play("Shoot", 0, at);
        engine.StepFrames(1, kDt);
        EXPECT_NEAR(gun.weapon->GetTransform().LocalPosition().z, -0.3f * at, 1e-4f);
    }
    gun.animator->SetFloat("firerate", 1);
    // Starts beyond the release point. The remaining 30 % lasts 0.15 s, or nine frames, so half a
    // second runs well into idle.
    gun.animator->Play("Shoot", 0, 0.7f);
    Seconds(0.5);  // plays to the end and back to idle
    EXPECT_TRUE(gun.animator->IsInState(0, "Idle"));
    EXPECT_EQ(gun.counter->shots, 0);

    // From 0.5 the release is a tenth of the clip away, 0.05 s or three frames. The six frames
    // stepped cross it and reach 0.7.
    gun.animator->Play("Shoot", 0, 0.5f);
    Seconds(0.1);  // advancing over the release point does reach it
    EXPECT_EQ(gun.counter->shots, 1);
}

TEST_F(AnimatorTest, RebindAndUpdateZeroGoBackToTheDefaultState) {
    Gun gun = MakeGun();
    gun.animator->SetFloat("firerate", 3);
    gun.animator->SetTrigger("Shot");
    // Three frames at rate 3 are 0.15 s of clip time, 30 % of the shot, which puts the weapon near
    // -0.09 and clearly off its idle place.
    engine.StepFrames(3, kDt);
    ASSERT_TRUE(gun.animator->IsInState(0, "Shoot"));
    ASSERT_LT(gun.weapon->GetTransform().LocalPosition().z, -0.01f);
    // Drops the events received so far, so that the list below holds only what the rebind and the
    // update cause.
    gun.counter->calls.clear();

    gun.animator->Rebind();
    // A zero step advances nothing but still writes the default state's pose and fires its event
    // at time 0. The position returns to 0 because Idle has a position track of its own.
    gun.animator->Update(0);
    EXPECT_TRUE(gun.animator->IsInState(0, "Idle"));
    EXPECT_EQ(gun.animator->NormalizedTime(0), 0.0);
    // Parameters go back to the controller's defaults as well, so the 3 set above is gone.
    EXPECT_EQ(gun.animator->GetFloat("firerate"), 1.0f);
    EXPECT_EQ(gun.weapon->GetTransform().LocalPosition().z, 0.0f);
    EXPECT_THAT(gun.counter->calls, ElementsAre("IdleStarted"));
}

TEST_F(AnimatorTest, ADisabledAnimatorDoesNotAdvance) {
    Gun gun = MakeGun();
    gun.animator->SetTrigger("Shot");
    // Six frames are 20 % of the shot, well short of the release at frame 18.
    engine.StepFrames(6, kDt);
    const double time = gun.animator->NormalizedTime(0);
    const float z = gun.weapon->GetTransform().LocalPosition().z;
    gun.animator->SetEnabled(false);
    engine.StepFrames(60, kDt);
    // An explicit Update must be held back as well. Either this half second or the 60 frames
    // before it would have carried the shot past its release.
    gun.animator->Update(0.5);
    // Exact comparison is right here, as a disabled animator must leave both its time and the
    // transform untouched.
    EXPECT_EQ(gun.animator->NormalizedTime(0), time);
    EXPECT_EQ(gun.weapon->GetTransform().LocalPosition().z, z);
    EXPECT_EQ(gun.counter->shots, 0);

    // Playback goes on from 20 %, so the release follows after another 0.2 s, or 12 frames.
    gun.animator->SetEnabled(true);
    Seconds(0.5);
    EXPECT_EQ(gun.counter->shots, 1);
}

TEST_F(AnimatorTest, CallsOnAnInactiveObjectOnlySetState) {
    SceneObject* holder = engine.GetWorld().CreateObject("Holder");
    holder->SetActive(false);
    // The gun itself is not switched off; it is inactive through its parent.
    Gun gun = MakeGun({.parent = holder});
    gun.animator->SetFloat("firerate", 2);
    gun.animator->SetTrigger("Shot");
    // Play must take effect at once even here: the time reads 0.5 below, and neither the update
    // nor the 30 frames may move it or let idle take the trigger.
    gun.animator->Play("Idle", 0, 0.5f);
    gun.animator->Update(1.0);
    engine.StepFrames(30, kDt);
    EXPECT_EQ(gun.animator->GetFloat("firerate"), 2.0f);
    EXPECT_TRUE(gun.animator->IsTriggerSet("Shot"));
    EXPECT_EQ(gun.animator->NormalizedTime(0), 0.5);
    EXPECT_TRUE(gun.counter->calls.empty());
    EXPECT_TRUE(log.Entries().empty());

    holder->SetActive(true);
    Seconds(0.25);  // what was set plays: the shot at rate 2 reaches its release point at 0.15 s
    EXPECT_EQ(gun.counter->shots, 1);
}

// Copies take over the template's parameter values and from then on share no playback state with
// it or with each other.
TEST_F(AnimatorTest, CopiesOfATemplateAnimateOnTheirOwn) {
    Gun original = MakeGun({.asTemplate = true});
    original.animator->SetFloat("firerate", 2);  // set on the template: copies start with it
    original.animator->Update(0.1);              // a template never runs

    Gun shooting = Find(engine.GetWorld().Instantiate(*original.object));
    Gun idle = Find(engine.GetWorld().Instantiate(*original.object));
    shooting.animator->SetTrigger("Shot");
    engine.StepFrames(6, kDt);  // 0.1 s at rate 2: 40 % of the shot
    // 0.1 s x 2 / 0.5 s = 0.4 of the clip, and 0.4 x -0.3 = -0.12.
    EXPECT_NEAR(shooting.weapon->GetTransform().LocalPosition().z, -0.12f, 1e-4f);
    EXPECT_EQ(idle.weapon->GetTransform().LocalPosition().z, 0.0f);
    EXPECT_EQ(original.weapon->GetTransform().LocalPosition().z, 0.0f);
    EXPECT_TRUE(idle.animator->IsInState(0, "Idle"));
    EXPECT_EQ(idle.animator->GetFloat("firerate"), 2.0f);

    // Brings the total to 0.2 s, past the release at 0.3 / 2 = 0.15 s.
    Seconds(0.1);
    EXPECT_EQ(shooting.counter->shots, 1);
    EXPECT_EQ(idle.counter->shots, 0);
    EXPECT_EQ(original.counter->shots, 0);
    // Not even IdleStarted may have reached the template, in spite of the direct Update call on
    // it.
    EXPECT_TRUE(original.counter->calls.empty());
}

TEST_F(AnimatorTest, AnEventNoComponentReceivesIsLoggedOncePerNamePerAnimator) {
    Gun first = MakeGun({.name = "Bare", .withCounter = false});
    Gun second = MakeGun({.name = "Other", .withCounter = false});
    for (int shot = 0; shot < 3; ++shot) {
        first.animator->SetTrigger("Shot");
        second.animator->SetTrigger("Shot");
        Seconds(1.0);
    }
    // Three function names (IdleStarted, ShotEnded, Recoiled) times two animators. The three shots
    // of each gun add no repeats.
    EXPECT_EQ(log.CountErrors(), 6u);
    EXPECT_TRUE(
        log.Contains("Animator \"Gun\" on \"Bare\": no component has a function \"ShotEnded\" for the "
                     "animation event; ignored"));
    EXPECT_TRUE(log.Contains(
        "Animator \"Gun\" on \"Other\": no component has a function \"IdleStarted\" for the animation event; "
        "ignored"));
}

// Both the counter and the receiver sit on the gun and answer to ShotEnded, so each must be called
// once per shot.
TEST_F(AnimatorTest, EventsReachEveryReceivingComponentOncePreferringTheExactClass) {
    Gun gun = MakeGun();
    auto* receiver = gun.object->AddComponent<ReceiverDerived>();
    AnimationEvents& events = AnimationEvents::Of(engine);
    events.Register<ReceiverBase>("ShotEnded", &ReceiverBase::OnBase);
    events.Register<ReceiverBase>("ShotEnded", &ReceiverBase::OnBase);  // ignored: registered already
    gun.animator->SetTrigger("Shot");
    Seconds(0.5);
    EXPECT_EQ(gun.counter->shots, 1);
    EXPECT_EQ(receiver->baseCalls, 1);  // through the base class's registration

    // Registered later, for the exact class: from the next shot on, it replaces the base's.
    events.Register<ReceiverDerived>("ShotEnded", &ReceiverDerived::OnDerived);
    gun.animator->SetTrigger("Shot");
    Seconds(0.5);
    EXPECT_EQ(gun.counter->shots, 2);
    // Still one: the exact class's registration is used instead of the base's, not in addition to
    // it.
    EXPECT_EQ(receiver->baseCalls, 1);
    EXPECT_EQ(receiver->derivedCalls, 1);
}

TEST_F(AnimatorTest, AnEventFunctionMayRebindAndUpdateItsAnimator) {
    Gun gun = MakeGun();
    // Resets the animator from within its own event delivery, so an update runs nested inside the
    // one that is still handing out events.
    gun.counter->onShot = [](ShotCounter& counter) {
        Animator* animator = counter.Object().GetComponent<Animator>();
        animator->Rebind();
        animator->Update(0);
    };
    gun.animator->SetTrigger("Shot");
    engine.StepFrames(1, kDt);
    // Removes the events of the first frame; the shot is under way and its release is still to
    // come.
    gun.counter->calls.clear();
    // Makes 19 frames in all, just past the release at frame 18. Recoiled shares its time with
    // ShotEnded, so it is already due when the rebind happens and must still be delivered.
    Seconds(0.3);
    // The nested update's event comes after those already due, and its pose stands.
    EXPECT_THAT(gun.counter->calls, ElementsAre("ShotEnded", "Recoiled", "IdleStarted"));
    EXPECT_TRUE(gun.animator->IsInState(0, "Idle"));
    EXPECT_EQ(gun.weapon->GetTransform().LocalPosition().z, 0.0f);
}

// Each exception is caught and logged per call, unlike a missing receiver, which is logged once
// per name.
TEST_F(AnimatorTest, AThrowingEventFunctionIsLoggedAndTheOthersStillRun) {
    AnimationEvents::Of(engine).Register<Jammed>("ShotEnded", &Jammed::ShotEnded);
    Gun gun = MakeGun();
    gun.object->AddComponent<Jammed>();
    gun.counter->retrigger = true;
    gun.animator->SetTrigger("Shot");
    // The releases fall at 0.3 and 0.8 s and the next would be at 1.3 s, so 1.2 s holds two shots
    // and hence two logged exceptions. The retriggered second shot also shows that the counter ran
    // beside the throwing component.
    Seconds(1.2);
    EXPECT_EQ(gun.counter->shots, 2);
    EXPECT_EQ(log.CountErrors(), 2u);
    EXPECT_TRUE(log.Contains("Exception in Jammed animation event on \"Gun\": jammed"));
}

// Stands outside the fixture because it needs two engines side by side, of which only one gets the
// registration.
TEST(AnimatorEnginesTest, EachEngineHasItsOwnEventRegistrations) {
    // Shared by both engines and declared before them, so it outlives both.
    CapturingLogSink log;
    Engine registered;
    Engine bare;
    for (Engine* engine : {&registered, &bare}) {
        engine->GetLog().SetSink(&log);
        engine->Scenes().RegisterScene("S", [](Engine&) {});
        engine->Scenes().LoadScene("S");
    }
    AnimationEvents::Of(registered).Register<ShotCounter>("ShotEnded", &ShotCounter::ShotEnded);
    std::vector<ShotCounter*> counters;
    for (Engine* engine : {&registered, &bare}) {
        SceneObject* object = engine->GetWorld().CreateObject("Gun");
        // Both objects carry a ShotCounter, so only the registration can make the difference
        // between the counts.
        counters.push_back(object->AddComponent<ShotCounter>());
        object->AddComponent<Animator>(LoadController(engine->GetLog()))->SetTrigger("Shot");
        engine->StepFrames(30, kDt);
    }
    EXPECT_EQ(counters[0]->shots, 1);
    EXPECT_EQ(counters[1]->shots, 0);
    // Only the engine without the registration can log this name. The total is not checked, since
    // Recoiled and IdleStarted are registered in neither engine.
    EXPECT_TRUE(log.ContainsError("no component has a function \"ShotEnded\""));
}

}  // namespace
}  // namespace epoch

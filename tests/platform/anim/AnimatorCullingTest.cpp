/*
 * Runs small walkers in a real engine and checks that an animator set to CullUpdateTransforms
 * skips writing its pose when no camera could show it, while its states, times and events go on as
 * in an AlwaysAnimate twin. The fixture loads an empty scene, builds one controller from JSON and
 * registers the event functions; each test adds walkers, steps frames and compares the two kinds.
 * Changes late in a frame go through an action that runs after the animators, so a matching pose
 * once that frame ends shows that posing was settled no earlier than the action.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/anim/AnimationEvents.h"
#include "platform/anim/Animator.h"
#include "platform/anim/AnimatorController.h"
#include "platform/anim/AnimatorControllerDesc.h"
#include "platform/anim/AnimatorCulling.h"
#include "platform/base/Log.h"
#include "platform/camera/Camera.h"
#include "platform/render/RenderWorld.h"
#include "platform/scene/Engine.h"
#include "platform/scene/SceneObject.h"

namespace epoch {
namespace {

// Sixty steps make one pass of the one-second walk, so after N frames a walker that only walked
// stands at about N/60 of its loop and its step at 0.5 comes around the 30th. Key and event times
// in the JSON are fractions of the clip, not seconds.
constexpr float kDt = 1.0f / 60.0f;

// A walker: "Walk" bobs the body and swings the leg, and announces each step; the "Wave" trigger
// plays "Wave", which turns the body only, then walks on. So a wave leaves the leg where the
// last walking frame put it.
constexpr const char* kWalkerJson = R"({
    "name": "Walker",
    "parameters": [{"name": "Wave", "type": "trigger"}],
    "clips": [{"name": "Walk", "length": 1, "loop": true, "events": [{"time": 0.5, "function": "Stepped"}],
               "tracks": [{"path": "Body", "position": [{"time": 0, "value": [0, 0, 0]},
                                                        {"time": 0.5, "value": [0, 0.4, 0]},
                                                        {"time": 1, "value": [0, 0, 0]}]},
                          {"path": "Body/Leg", "rotation": [{"time": 0, "value": [-30, 0, 0]},
                                                            {"time": 0.5, "value": [30, 0, 0]},
                                                            {"time": 1, "value": [-30, 0, 0]}]}]},
              {"name": "Wave", "length": 0.5, "events": [{"time": 1, "function": "Waved"}],
               "tracks": [{"path": "Body", "rotation": [{"time": 0, "value": [0, 0, 0]},
                                                        {"time": 1, "value": [0, 90, 0]}]}]}],
    "layers": [{"defaultState": "Walk",
                "states": [{"name": "Walk", "clip": "Walk"}, {"name": "Wave", "clip": "Wave"}],
                "transitions": [{"from": "Walk", "to": "Wave", "conditions": [{"trigger": "Wave"}]},
                                {"from": "Wave", "to": "Walk", "onClipEnd": true}]}]})";

// Records the walker's events, with the frame they came in.
class Steps : public Component {
public:
    EPOCH_COMPONENT(Steps)
    void Stepped() { heard.push_back("Stepped@" + std::to_string(GetEngine().GetTime().FrameCount())); }
    void Waved() { heard.push_back("Waved@" + std::to_string(GetEngine().GetTime().FrameCount())); }
    // Entries read like "Stepped@30", in order of arrival, so comparing two lists checks the kind,
    // the order and the frame of the events at once.
    std::vector<std::string> heard;
};

// Runs after the animators in the per-frame step and does one thing then: what gameplay or a
// camera does late in a frame.
class LateAction : public Component {
public:
    EPOCH_COMPONENT(LateAction)
    int ExecutionOrder() const override { return Animator::kExecutionOrder + 1; }
    std::function<void()> action;

protected:
    void OnUpdate() override {
        // The exchange empties the member before the call, so the action runs in one frame only,
        // and an action that sets a new one would not have it wiped afterwards.
        if (action) std::exchange(action, nullptr)();
    }
};

struct Walker {
    SceneObject* object = nullptr;
    Animator* animator = nullptr;
    Steps* steps = nullptr;
    SceneObject* body = nullptr;
    SceneObject* leg = nullptr;
};

// GoogleTest builds a new fixture for each test, so engine, world and log start afresh and frame
// counts never carry over.
class AnimatorCullingTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine.GetLog().SetSink(&log);
        engine.Scenes().RegisterScene("S", [](Engine&) {});
        engine.Scenes().LoadScene("S");
        std::optional<AnimatorControllerDesc> desc = AnimatorControllerDesc::FromJsonText(kWalkerJson, log_);
        controller = std::make_shared<const AnimatorController>(std::move(*desc), log_);
        AnimationEvents& events = AnimationEvents::Of(engine);
        // The names must equal the "function" strings of the clip events in the JSON, as these
        // connect an event to its method.
        events.Register<Steps>("Stepped", &Steps::Stepped);
        events.Register<Steps>("Waved", &Steps::Waved);
        late = engine.GetWorld().CreateObject("Late")->AddComponent<LateAction>();
    }

    // The children must be called "Body" and "Leg", nested like this, because the clip tracks
    // address them by the paths "Body" and "Body/Leg". They exist before the animator is added,
    // and the culling settings are in place before the first frame is stepped.
    Walker MakeWalker(AnimatorCullingMode mode, Vec3 at) {
        World& world = engine.GetWorld();
        Walker walker;
        walker.object = world.CreateObject(mode == AnimatorCullingMode::AlwaysAnimate ? "Twin" : "Culled");
        walker.object->GetTransform().SetPosition(at);
        walker.body = world.CreateObject("Body", walker.object);
        walker.leg = world.CreateObject("Leg", walker.body);
        walker.steps = walker.object->AddComponent<Steps>();
        walker.animator = walker.object->AddComponent<Animator>(controller);
        walker.animator->cullingMode = mode;
        walker.animator->cullingRadius = 1;
        return walker;
    }
    // A camera at the origin looking down +z.
    Camera* MakeCamera() { return engine.GetWorld().CreateObject("Camera")->AddComponent<Camera>(); }

    // Compares local values exactly, without tolerance. Walkers stand in different places, so
    // world positions would differ even for equal poses.
    static void ExpectSamePose(const SceneObject& a, const SceneObject& b) {
        EXPECT_EQ(a.GetTransform().LocalPosition(), b.GetTransform().LocalPosition());
        EXPECT_EQ(a.GetTransform().LocalRotation(), b.GetTransform().LocalRotation());
    }
    // Tells whether a part still has the transform it was created with. The walk also puts the
    // body at zero at the ends of its loop, so the body is a telling witness only in mid-loop, as
    // after 20 or 45 frames.
    static bool Unposed(const SceneObject& part) {
        return part.GetTransform().LocalPosition() == Vec3::Zero() &&
               part.GetTransform().LocalRotation() == Quat::Identity();
    }

    Log log_;
    // Declared ahead of the engine that writes to it: members are destroyed in reverse order, so
    // the sink outlives the engine.
    CapturingLogSink log;
    Engine engine;
    std::shared_ptr<const AnimatorController> controller;
    LateAction* late = nullptr;
};

TEST_F(AnimatorCullingTest, AnUnseenRunCullsOnlyTheMarkedAnimatorsWhichAdvanceAndFireAsTheirTwins) {
    RenderWorld::Of(engine).SetUnseen(true);
    Walker twin = MakeWalker(AnimatorCullingMode::AlwaysAnimate, {});
    Walker culled = MakeWalker(AnimatorCullingMode::CullUpdateTransforms, {});
    // 45 frames are 0.75 s: the twin's body is on its way down from 0.4 and clearly off zero, and
    // the step at 0.5 has already been heard.
    engine.StepFrames(45, kDt);
    EXPECT_FALSE(Unposed(*twin.body));
    EXPECT_TRUE(Unposed(*culled.body)) << "the pose is never written where nothing draws";
    EXPECT_TRUE(Unposed(*culled.leg));
    for (Walker* w : {&twin, &culled}) w->animator->SetTrigger("Wave");
    engine.StepFrames(100, kDt);

    // The frame is part of each entry, so a culled walker that fired the right events a frame late
    // would fail here.
    EXPECT_EQ(culled.steps->heard, twin.steps->heard);
    EXPECT_EQ(twin.steps->heard.size(), 3u) << "two steps, a wave, a step";
    EXPECT_EQ(culled.animator->CurrentStateName(0), twin.animator->CurrentStateName(0));
    EXPECT_EQ(culled.animator->NormalizedTime(0), twin.animator->NormalizedTime(0));
    EXPECT_EQ(AnimatorCulling::Of(engine).DeferredCount(), 0u);
}

// "Wave" has no track for the body's position or for the leg. Once the walk is left nothing writes
// them again, so a culled animator must put down their last walking values on leaving, or they
// would show the wrong pose whenever the walker is next seen.
TEST_F(AnimatorCullingTest, PartsAStateLeavesBehindKeepTheirLastPoseThoughItWasCulled) {
    RenderWorld::Of(engine).SetUnseen(true);
    Walker twin = MakeWalker(AnimatorCullingMode::AlwaysAnimate, {});
    Walker culled = MakeWalker(AnimatorCullingMode::CullUpdateTransforms, {});
    engine.StepFrames(20, kDt);
    for (Walker* w : {&twin, &culled}) w->animator->SetTrigger("Wave");
    // Waving: the body turns; its height and the leg stay where walking left them.
    engine.StepFrames(10, kDt);
    // Ten frames are a sixth of a second and the wave lasts half a second, so both must still be
    // waving; otherwise the checks below would prove nothing.
    ASSERT_TRUE(twin.animator->IsInState(0, "Wave"));
    EXPECT_FALSE(Unposed(*twin.leg));
    ExpectSamePose(*culled.leg, *twin.leg);
    EXPECT_EQ(culled.body->GetTransform().LocalPosition(), twin.body->GetTransform().LocalPosition());
    EXPECT_NE(twin.body->GetTransform().LocalRotation(), Quat::Identity());
    EXPECT_EQ(culled.body->GetTransform().LocalRotation(), Quat::Identity())
        << "what the wave animates waits for a camera";
}

TEST_F(AnimatorCullingTest, ASeenRunPosesWhatACameraMayShowInTheSameFrameAtTheCurrentTime) {
    MakeCamera();
    Walker twin = MakeWalker(AnimatorCullingMode::AlwaysAnimate, {0, 0, 10});
    Walker behind = MakeWalker(AnimatorCullingMode::CullUpdateTransforms, {0, 0, -10});
    Walker ahead = MakeWalker(AnimatorCullingMode::CullUpdateTransforms, {0, 0, 10});
    Walker past = MakeWalker(AnimatorCullingMode::CullUpdateTransforms, {0, 0, 1200});  // beyond the far clip
    engine.StepFrames(20, kDt);
    ExpectSamePose(*ahead.body, *twin.body);
    ExpectSamePose(*ahead.leg, *twin.leg);
    EXPECT_TRUE(Unposed(*behind.body));
    EXPECT_TRUE(Unposed(*past.body));
    EXPECT_EQ(behind.steps->heard, twin.steps->heard);

    // Brought into view after the animators ran: posed before the frame ends.
    late->action = [&] { behind.object->GetTransform().SetPosition({2, 0, 10}); };
    engine.StepFrames(1, kDt);
    ExpectSamePose(*behind.body, *twin.body);
    ExpectSamePose(*behind.leg, *twin.leg);
    // The camera turned round late in a frame shows what was behind it, posed.
    late->action = [&] { behind.object->GetTransform().SetPosition({0, 0, -10}); };
    // The move happens in the first of these seven frames. From then on the walker is out of view
    // and its body keeps an old pose while the twin walks on.
    engine.StepFrames(7, kDt);
    const Vec3 stale = behind.body->GetTransform().LocalPosition();
    EXPECT_NE(stale, twin.body->GetTransform().LocalPosition());
    Camera* camera = engine.GetWorld().FindByName("Camera")->GetComponent<Camera>();
    // Half a turn about y points the camera down -z, which brings the walker at z = -10 into view
    // and puts the one at z = 10 behind it.
    late->action = [&] { camera->GetTransform().SetRotation(Quat::Euler(0, 180, 0)); };
    engine.StepFrames(1, kDt);
    ExpectSamePose(*behind.body, *twin.body);
    // By now 29 frames have run, just short of the peak at 0.5, so the body's height still changes
    // from one frame to the next and a pose one frame old shows as a difference.
    EXPECT_NE(ahead.body->GetTransform().LocalPosition(), twin.body->GetTransform().LocalPosition())
        << "now behind the camera";
}

TEST_F(AnimatorCullingTest, AChildShownLateInAFrameIsPosedBeforeItIsDrawn) {
    MakeCamera();
    Walker twin = MakeWalker(AnimatorCullingMode::AlwaysAnimate, {0, 0, 10});
    Walker culled = MakeWalker(AnimatorCullingMode::CullUpdateTransforms, {0, 0, 10});
    // Only the body, and the leg under it, is switched off; the animator sits on the parent and
    // keeps running. The walker stands in view throughout, so what holds the pose back here is the
    // inactive part and not the camera.
    culled.body->SetActive(false);
    engine.StepFrames(20, kDt);
    EXPECT_TRUE(Unposed(*culled.body)) << "an inactive child is not drawn, nor posed";
    late->action = [&] { culled.body->SetActive(true); };
    engine.StepFrames(1, kDt);
    ExpectSamePose(*culled.body, *twin.body);
    ExpectSamePose(*culled.leg, *twin.leg);
}

TEST_F(AnimatorCullingTest, ACopyMadeLateInAFrameShowsThePoseOfItsOriginal) {
    MakeCamera();
    Walker twin = MakeWalker(AnimatorCullingMode::AlwaysAnimate, {0, 0, 10});
    Walker culled = MakeWalker(AnimatorCullingMode::CullUpdateTransforms, {0, 0, -10});
    engine.StepFrames(20, kDt);
    SceneObject* copy = nullptr;
    late->action = [&] {
        // The original stands behind the camera and its parts were never posed, so copying
        // transforms alone would give the copy a rest pose. It must show the current frame's pose
        // in the very frame it was made.
        copy = engine.GetWorld().Instantiate(*culled.object);
        copy->GetTransform().SetPosition({0, 0, 10});
    };
    engine.StepFrames(1, kDt);
    // Guards the dereferences below in case the action did not run.
    ASSERT_NE(copy, nullptr);
    ExpectSamePose(*copy->FindChild("Body"), *twin.body);
    ExpectSamePose(*copy->FindDescendant("Body/Leg"), *twin.leg);
}

TEST_F(AnimatorCullingTest, WithoutACameraOrWhenItStopsACulledAnimatorLeavesItsChildrenPosed) {
    Walker twin = MakeWalker(AnimatorCullingMode::AlwaysAnimate, {});
    Walker culled = MakeWalker(AnimatorCullingMode::CullUpdateTransforms, {});
    engine.StepFrames(20, kDt);
    // A seen run without a camera is read by code, not drawn: posed.
    ExpectSamePose(*culled.body, *twin.body);

    Camera* camera = MakeCamera();
    // The camera looks down +z from z = 30 and the walkers stand at the origin, so they are out of
    // its view.
    camera->GetTransform().SetPosition({0, 0, 30});  // the walkers behind it
    engine.StepFrames(7, kDt);
    EXPECT_NE(culled.body->GetTransform().LocalPosition(), twin.body->GetTransform().LocalPosition());
    twin.animator->SetEnabled(false);
    // No frame is stepped between this call and the checks: disabling must itself write the pose
    // that is due, since no later update of the animator will.
    culled.animator->SetEnabled(false);
    ExpectSamePose(*culled.body, *twin.body);
    ExpectSamePose(*culled.leg, *twin.leg);
}

TEST_F(AnimatorCullingTest, PastTheDrawDistanceOfACameraClearingToAColourNothingIsPosed) {
    Camera* camera = MakeCamera();
    // With a radius of 1, the near walker's sphere starts at 321.5 - 1 = 320.5, inside the
    // distance, and is posed; the far one's starts at 399 and is not.
    AnimatorCulling::Of(engine).SetDrawDistance(321);
    Walker twin = MakeWalker(AnimatorCullingMode::AlwaysAnimate, {0, 0, 10});
    Walker near =
        MakeWalker(AnimatorCullingMode::CullUpdateTransforms, {0, 0, 321.5f});        // its sphere reaches in
    Walker far = MakeWalker(AnimatorCullingMode::CullUpdateTransforms, {0, 0, 400});  // within the far clip
    engine.StepFrames(20, kDt);
    ExpectSamePose(*near.body, *twin.body);
    EXPECT_TRUE(Unposed(*far.body)) << "in the fog, which is the sky's colour there";
    // A camera drawing over what another drew shows the fog's colour, not the sky: all it holds.
    camera->clear = CameraClear::DepthOnly;
    // One frame is enough for the changed clear mode to count: the draw distance no longer limits
    // this camera, and 400 lies within its far clip.
    engine.StepFrames(1, kDt);
    ExpectSamePose(*far.body, *twin.body);
}

}  // namespace
}  // namespace epoch

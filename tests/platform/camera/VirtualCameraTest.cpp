/*
 * Checks how CameraSystem picks one live VirtualCamera by priority and moves the main Camera to
 * it, either at once or by a timed blend. The fixture creates one tagged main camera, and the
 * tests add virtual cameras, change them and step the engine; the outcome is then read from the
 * system and from the main camera's transform and field of view. A change of priority is checked
 * only after a stepped frame, since the choice and the blend advance with the engine. Most blend
 * tests step one frame first so that a starting camera is live, because the first one is taken as
 * a cut.
 */
#include <gtest/gtest.h>

#include <ostream>

#include "platform/base/Log.h"
#include "platform/camera/Camera.h"
#include "platform/camera/CameraSystem.h"
#include "platform/camera/VirtualCamera.h"
#include "platform/scene/Engine.h"
#include "platform/scene/SceneObject.h"

namespace epoch {
namespace {

// Sixty of these steps make one second, the default blend time, so a frame count divided by 60
// gives the progress.
constexpr float kDt = 1.0f / 60.0f;

class VirtualCameraTest : public ::testing::Test {
protected:
    // The main camera is left at its default pose, so a position other than the origin must have
    // come from a virtual camera.
    void SetUp() override {
        engine.GetLog().SetSink(&log);
        engine.Scenes().RegisterScene("S", [](Engine&) {});
        engine.Scenes().LoadScene("S");
        SceneObject* object = engine.GetWorld().CreateObject("Main Camera");
        object->SetTag(Camera::MainCameraTag);
        main = object->AddComponent<Camera>();
    }
    // The position is set before the component is added, so the virtual camera has its pose when
    // the next frame evaluates it. Cameras are added in call order, which matters when priorities
    // tie.
    VirtualCamera* MakeVirtual(const std::string& name, int priority, Vec3 position) {
        SceneObject* object = engine.GetWorld().CreateObject(name);
        object->GetTransform().SetPosition(position);
        return object->AddComponent<VirtualCamera>(priority);
    }
    CameraSystem& System() { return CameraSystem::Of(engine); }
    Vec3 MainPosition() { return main->GetTransform().Position(); }

    CapturingLogSink log;
    Engine engine;
    // Kept as a pointer so that tests can read the pose even while the component is disabled and
    // CameraSystem no longer offers it as the main camera.
    Camera* main = nullptr;
};

TEST_F(VirtualCameraTest, FirstLiveCameraIsACutToTheHighestPriority) {
    MakeVirtual("Low", 9, {1, 0, 0});
    VirtualCamera* high = MakeVirtual("High", 12, {2, 0, 0});
    MakeVirtual("Mid", 10, {3, 0, 0});
    // Nothing was live before this frame, so there is no pose to blend from and the main camera
    // has to stand exactly at x 2 after a single step.
    engine.StepFrames(1, kDt);
    EXPECT_EQ(System().LiveCamera(), high);
    EXPECT_FALSE(System().IsBlending());
    EXPECT_EQ(MainPosition(), Vec3(2, 0, 0));
}

TEST_F(VirtualCameraTest, RuntimePriorityChangesChooseTheLiveCamera) {
    // The game's cameras: start above gameplay until the game starts, then fill and end above it.
    VirtualCamera* start = MakeVirtual("Start", 11, {0, 0, 0});
    VirtualCamera* gameplay = MakeVirtual("Gameplay", 10, {0, 0, 0});
    VirtualCamera* fill = MakeVirtual("Fill", 10, {0, 0, 0});
    engine.StepFrames(1, kDt);
    EXPECT_EQ(System().LiveCamera(), start);

    // Lowering start and fill to 9 leaves gameplay's 10 on top, although gameplay itself was not
    // touched.
    start->SetPriority(9);
    fill->SetPriority(9);
    engine.StepFrames(1, kDt);
    // One frame is far less than the one-second default blend, so the live camera is the one being
    // blended to, from the start of the blend and not from its end.
    EXPECT_EQ(System().LiveCamera(), gameplay);

    fill->SetPriority(11);
    engine.StepFrames(1, kDt);
    EXPECT_EQ(System().LiveCamera(), fill);

    // A tie goes to the camera whose priority changed last...
    gameplay->SetPriority(11);
    engine.StepFrames(1, kDt);
    EXPECT_EQ(System().LiveCamera(), gameplay);
    // ...and setting an unchanged value is no change.
    fill->SetPriority(11);
    engine.StepFrames(1, kDt);
    EXPECT_EQ(System().LiveCamera(), gameplay);

    // Enabling counts as the latest raise too.
    fill->SetEnabled(false);
    fill->SetEnabled(true);
    engine.StepFrames(1, kDt);
    EXPECT_EQ(System().LiveCamera(), fill);
}

TEST_F(VirtualCameraTest, DisabledInactiveAndDestroyedCamerasGiveWay) {
    VirtualCamera* low = MakeVirtual("Low", 5, {0, 0, 0});
    VirtualCamera* high = MakeVirtual("High", 20, {0, 0, 0});
    high->SetEnabled(false);
    engine.StepFrames(1, kDt);
    EXPECT_EQ(System().LiveCamera(), low);

    high->SetEnabled(true);
    // With high enabled and low's object inactive only one candidate remains; destroying high next
    // leaves none.
    low->Object().SetActive(false);
    engine.StepFrames(1, kDt);
    EXPECT_EQ(System().LiveCamera(), high);

    engine.GetWorld().Destroy(&high->Object());
    // Frames without a candidate clear the live camera, which is why the later return of low has
    // nothing to blend from.
    engine.StepFrames(2, kDt);
    EXPECT_EQ(System().LiveCamera(), nullptr);
    low->Object().SetActive(true);
    engine.StepFrames(1, kDt);
    EXPECT_EQ(System().LiveCamera(), low);
    EXPECT_FALSE(System().IsBlending()) << "coming back after a time without any camera is a cut";
}

TEST_F(VirtualCameraTest, BlendIsHalfwayAtHalfTimeAndExactAtTheEnd) {
    MakeVirtual("A", 10, {0, 0, 0});
    VirtualCamera* b = MakeVirtual("B", 5, {10, 0, 0});
    b->Object().GetTransform().SetEulerAngles({0, 90, 0});
    engine.StepFrames(1, kDt);

    // The raise comes after a frame in which A was live; done earlier, B would simply have been
    // the first live camera and cut in.
    b->SetPriority(20);
    // The frame that notices the change already advances the blend, so 30 steps give 30 / 60 = 0.5
    // exactly, not 29 / 60.
    engine.StepFrames(30, kDt);
    ASSERT_TRUE(System().IsBlending());
    EXPECT_NEAR(System().BlendProgress(), 0.5f, 1e-5f);
    EXPECT_FLOAT_EQ(System().BlendDuration(), 1.0f);
    // The default ease is symmetric, so half the time is half the way.
    EXPECT_NEAR(MainPosition().x, 5.0f, 1e-3f);
    // Halfway between a yaw of 0 and one of 90 degrees is 45; the angle between the two rotations
    // is measured in degrees.
    EXPECT_NEAR(Quat::Angle(main->GetTransform().Rotation(), Quat::Euler(0, 45, 0)), 0.0f, 0.1f);

    engine.StepFrames(30, kDt);
    EXPECT_FALSE(System().IsBlending());
    EXPECT_EQ(System().BlendProgress(), 1.0f);
    // The end pose is compared exactly: a finished blend takes over the target's pose and keeps no
    // rounding from the interpolation.
    EXPECT_EQ(MainPosition(), Vec3(10, 0, 0));
}

// The frame count is the number of steps that add up to the one-second default blend, such as 50
// steps of 1/50.
struct BlendTimeCase {
    const char* name;
    float frameTime;
    int framesToEnd;
};
void PrintTo(const BlendTimeCase& c, std::ostream* out) {
    *out << c.name;
}

class BlendEndTest : public VirtualCameraTest, public ::testing::WithParamInterface<BlendTimeCase> {};

// Float frame times sum above or below the blend time; either way the blend ends on its frame.
TEST_P(BlendEndTest, EndsOnTheFrameTheTimeIsUp) {
    // Checks both sides of the boundary: at 60 frames a second the blend must still run after 59
    // steps and be over after the 60th. A plain comparison of a summed float with the duration
    // could end it one frame late.
    MakeVirtual("A", 10, {0, 0, 0});
    VirtualCamera* b = MakeVirtual("B", 5, {10, 0, 0});
    engine.StepFrames(1, GetParam().frameTime);
    b->SetPriority(20);
    engine.StepFrames(GetParam().framesToEnd - 1, GetParam().frameTime);
    EXPECT_TRUE(System().IsBlending());
    engine.StepFrames(1, GetParam().frameTime);
    EXPECT_FALSE(System().IsBlending());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BlendEndTest,
    ::testing::Values(BlendTimeCase{"Fps60", 1.0f / 60.0f, 60}, BlendTimeCase{"Fps50", 1.0f / 50.0f, 50},
                      BlendTimeCase{"Fps30", 1.0f / 30.0f, 30}, BlendTimeCase{"Fps144", 1.0f / 144.0f, 144}),
    [](const ::testing::TestParamInfo<BlendTimeCase>& param) { return std::string(param.param.name); });

TEST_F(VirtualCameraTest, BlendTableOverridesPairsAndCuts) {
    VirtualCamera* a = MakeVirtual("A", 10, {0, 0, 0});
    VirtualCamera* b = MakeVirtual("B", 5, {10, 0, 0});
    // Pairs are looked up by the names of the cameras' objects. This one lasts 0.5 seconds, so the
    // 15 steps below, 0.25 seconds, are half of it, and the linear ease puts the camera at x 5.
    System().Blends().SetBlend("A", "B", {0.5f, Ease::Linear});
    // A blend time of zero means a cut.
    System().Blends().SetBlend("", "A", {0.0f, Ease::Linear});
    engine.StepFrames(1, kDt);

    b->SetPriority(20);
    engine.StepFrames(15, kDt);
    EXPECT_NEAR(System().BlendProgress(), 0.5f, 1e-5f);
    EXPECT_FLOAT_EQ(System().BlendDuration(), 0.5f);
    EXPECT_NEAR(MainPosition().x, 5.0f, 1e-3f);

    // Any camera to A is a cut, even in the middle of a blend.
    a->SetPriority(30);
    engine.StepFrames(1, kDt);
    EXPECT_FALSE(System().IsBlending());
    EXPECT_EQ(MainPosition(), Vec3(0, 0, 0));
}

TEST_F(VirtualCameraTest, InterruptedBlendStartsFromWhereTheCameraIs) {
    MakeVirtual("A", 10, {0, 0, 0});
    VirtualCamera* b = MakeVirtual("B", 5, {10, 0, 0});
    VirtualCamera* c = MakeVirtual("C", 5, {0, 10, 0});
    // A linear ease makes the position proportional to the time, which keeps the expected points
    // simple.
    System().Blends().SetDefault({1.0f, Ease::Linear});
    engine.StepFrames(1, kDt);

    b->SetPriority(20);
    engine.StepFrames(30, kDt);
    // At this moment the main camera is at (5, 0, 0), halfway to B. That pose has to be held as
    // the new start: blending from B's own position instead would give x 5 rather than 2.5 at the
    // end.
    c->SetPriority(30);
    engine.StepFrames(30, kDt);
    // Halfway from (5, 0, 0) to (0, 10, 0).
    EXPECT_NEAR(MainPosition().x, 2.5f, 1e-3f);
    EXPECT_NEAR(MainPosition().y, 5.0f, 1e-3f);
}

TEST_F(VirtualCameraTest, BlendsRunInGameTimeUnlessSetToRealTime) {
    MakeVirtual("A", 10, {0, 0, 0});
    VirtualCamera* b = MakeVirtual("B", 5, {10, 0, 0});
    engine.StepFrames(1, kDt);
    b->SetPriority(20);
    // With a time scale of zero the frames still run and B is chosen, but no game time passes, so
    // the blend stays at its start.
    engine.GetTime().SetTimeScale(0);
    engine.StepFrames(30, kDt);
    EXPECT_EQ(System().BlendProgress(), 0.0f);

    System().SetBlendInRealTime(true);
    // Only time from the switch onwards counts: these 30 frames give 0.5, and the 30 frozen frames
    // before are not made up for.
    engine.StepFrames(30, kDt);
    EXPECT_NEAR(System().BlendProgress(), 0.5f, 1e-5f);
}

// The follow offset and the look-at offset each have their own space, so the cases can vary one
// without the other.
struct FramingCase {
    const char* name;
    FollowSpace space;
    Vec3 expectedPosition;
    FollowSpace lookAtSpace;
    Vec3 lookAtOffset;
    Vec3 expectedLookedAt;  // the point looked at while the target stands at (5, 0, 0)
};
void PrintTo(const FramingCase& c, std::ostream* out) {
    *out << c.name;
}

class FramingTest : public VirtualCameraTest, public ::testing::WithParamInterface<FramingCase> {};

TEST_P(FramingTest, FollowsAndLooksAtItsTargets) {
    SceneObject* player = engine.GetWorld().CreateObject("Player");
    player->GetTransform().SetPosition({5, 0, 0});
    player->GetTransform().SetEulerAngles({0, 90, 0});  // facing +X
    player->GetTransform().SetLocalScale(3);            // scale does not stretch the offset
    VirtualCamera* camera = MakeVirtual("Follow", 10, {100, 100, 100});
    camera->follow = player;
    // Two up and four behind. The target faces +X, so in its own space behind is -X and the camera
    // stands at (5 - 4, 2, 0) = (1, 2, 0); in world space the offset is simply added, giving (5,
    // 2, -4).
    camera->followOffset = {0, 2, -4};
    camera->followSpace = GetParam().space;
    camera->lookAt = player;
    camera->lookAtOffset = GetParam().lookAtOffset;
    camera->lookAtSpace = GetParam().lookAtSpace;
    engine.StepFrames(1, kDt);

    // One step is enough to arrive from (100, 100, 100): the followed position replaces the
    // object's own, and the first live camera is a cut.
    const Vec3 position = MainPosition();
    EXPECT_NEAR(Vec3::Distance(position, GetParam().expectedPosition), 0.0f, 1e-4f);
    Vec3 wanted = (GetParam().expectedLookedAt - position).Normalized();
    // A dot product of 1 between unit vectors means equal directions; the tolerance allows about a
    // quarter of a degree. Roll about the view axis is not checked.
    EXPECT_NEAR(Vec3::Dot(main->GetTransform().Forward(), wanted), 1.0f, 1e-5f);

    // The camera keeps framing the target as it moves.
    player->GetTransform().SetPosition({5, 0, 20});
    engine.StepFrames(1, kDt);
    // The target only moved and did not turn, so the expected position shifts by the same 20 along
    // z in both spaces.
    EXPECT_NEAR(Vec3::Distance(MainPosition(), GetParam().expectedPosition + Vec3{0, 0, 20}), 0.0f, 1e-4f);
}

// In the look-ahead cases the offset (0, 1, 6) becomes 6 along +X in target space, so the point is
// (11, 1, 0); in world space it stays along z and gives (5, 1, 6).
INSTANTIATE_TEST_SUITE_P(
    Cases, FramingTest,
    ::testing::Values(
        FramingCase{"TargetSpace", FollowSpace::Target, {1, 2, 0}, FollowSpace::World, {0, 1, 0}, {5, 1, 0}},
        FramingCase{"WorldSpace", FollowSpace::World, {5, 2, -4}, FollowSpace::World, {0, 1, 0}, {5, 1, 0}},
        // Looking ahead of a target that faces +X: the
        // offset turns with it, or keeps to world z.
        FramingCase{"LookAheadInTargetSpace",
                    FollowSpace::Target,
                    {1, 2, 0},
                    FollowSpace::Target,
                    {0, 1, 6},
                    {11, 1, 0}},
        FramingCase{"LookAheadInWorldSpace",
                    FollowSpace::Target,
                    {1, 2, 0},
                    FollowSpace::World,
                    {0, 1, 6},
                    {5, 1, 6}}),
    [](const ::testing::TestParamInfo<FramingCase>& param) { return std::string(param.param.name); });

TEST_F(VirtualCameraTest, FieldOfViewIsTakenOnlyWhenTheCameraSetsOne) {
    // Set on the main camera itself, so the value can be told apart from one that a virtual camera
    // brings.
    main->fieldOfView = 50;
    VirtualCamera* plain = MakeVirtual("Plain", 10, {0, 0, 0});
    VirtualCamera* wide = MakeVirtual("Wide", 5, {0, 0, 0});
    wide->fieldOfView = 80;
    System().Blends().SetDefault({1.0f, Ease::Linear});
    engine.StepFrames(1, kDt);
    EXPECT_FLOAT_EQ(main->fieldOfView, 50);

    wide->SetPriority(20);
    engine.StepFrames(30, kDt);
    // Halfway between 50 and 80 under the linear ease.
    EXPECT_NEAR(main->fieldOfView, 65.0f, 1e-3f);
    engine.StepFrames(30, kDt);
    EXPECT_FLOAT_EQ(main->fieldOfView, 80);
    plain->SetPriority(30);
    engine.StepFrames(60, kDt);
    EXPECT_FLOAT_EQ(main->fieldOfView, 80) << "a camera without a lens keeps the main camera's";
}

TEST_F(VirtualCameraTest, WithoutAMainCameraTheLiveCameraIsStillTracked) {
    main->SetEnabled(false);
    VirtualCamera* a = MakeVirtual("A", 10, {3, 0, 0});
    engine.StepFrames(1, kDt);
    EXPECT_EQ(System().LiveCamera(), a);
    // The disabled main camera must not be moved, while the choice of the live camera goes on
    // without it.
    EXPECT_EQ(MainPosition(), Vec3(0, 0, 0));
    main->SetEnabled(true);
    engine.StepFrames(1, kDt);
    // The camera is already live, so the enabled main camera takes its pose in one frame, with no
    // blend from the origin.
    EXPECT_EQ(MainPosition(), Vec3(3, 0, 0));
}

}  // namespace
}  // namespace epoch

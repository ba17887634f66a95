/*
 * Counts heap allocations across thirty late steps of the camera and render systems while a blend,
 * a particle burst, a trail and a screen burst are all running. The scene is first stepped with
 * whole frames so the lists can grow; then the two late steps are called directly, which keeps the
 * rest of the frame out of the count.
 */
#include <gtest/gtest.h>

#include "platform/base/Log.h"
#include "platform/camera/Camera.h"
#include "platform/camera/CameraSystem.h"
#include "platform/camera/VirtualCamera.h"
#include "platform/render/RenderWorld.h"
#include "platform/scene/Engine.h"
#include "platform/scene/SceneObject.h"
#include "testing/AllocationCounter.h"

namespace epoch {
namespace {

// The late steps of the camera and render systems run every frame: once their lists
// have grown, they must not allocate.
TEST(FrameAllocationTest, LateStepsAllocateNothingInSteadyState) {
    CapturingLogSink log;
    Engine engine;
    engine.GetLog().SetSink(&log);
    engine.Scenes().RegisterScene("S", [](Engine&) {});
    engine.Scenes().LoadScene("S");
    World& world = engine.GetWorld();

    SceneObject* cameraObject = world.CreateObject("Main Camera");
    cameraObject->SetTag(Camera::MainCameraTag);
    cameraObject->AddComponent<Camera>();
    SceneObject* player = world.CreateObject("Player");
    auto* start = world.CreateObject("Start")->AddComponent<VirtualCamera>(11);
    auto* gameplay = world.CreateObject("Gameplay")->AddComponent<VirtualCamera>(10);
    gameplay->follow = player;
    gameplay->lookAt = player;
    gameplay->followOffset = {0, 3, -6};
    CameraSystem::Of(engine).Blends().SetDefault({10.0f, Ease::InOutSine});

    ParticleBurst burst;
    // Long lifetimes keep the effects alive through the measurement, so the steps have real work
    // to do.
    burst.lifetime = 100;
    auto* effect = player->AddComponent<ParticleEffect>(burst);
    auto* trail = player->AddComponent<Trail>();
    trail->time = 100;
    player->AddComponent<MeshRenderer>(Mesh::Primitive(MeshKind::Capsule), nullptr);
    ScreenBurst coins;
    coins.target = player;
    coins.duration = 100;
    RenderWorld& render = RenderWorld::Of(engine);
    render.StartScreenBurst(coins);

    effect->Play();
    engine.StepFrames(1, 1.0f / 60.0f);
    // Dropping from 11 to 9 puts this camera below the gameplay camera's 10, which starts the 10
    // second blend.
    start->SetPriority(9);
    engine.StepFrames(2, 1.0f / 60.0f);
    ASSERT_TRUE(CameraSystem::Of(engine).IsBlending());

    CameraSystem& cameras = CameraSystem::Of(engine);
    const std::size_t before = AllocationCounter::Count();
    for (int frame = 0; frame < 30; ++frame) {
        player->GetTransform().SetPositionZ(static_cast<float>(frame));
        cameras.Step(FrameSystem::Phase::LateFrame);
        render.Step(FrameSystem::Phase::LateFrame);
    }
    EXPECT_EQ(AllocationCounter::Count() - before, 0u);
    EXPECT_TRUE(effect->IsPlaying());
    // Shows that the trail really took in points while nothing was allocated.
    EXPECT_GT(trail->PointCount(), 20);
    EXPECT_EQ(render.ScreenBursts().size(), 1u);
}

}  // namespace
}  // namespace epoch

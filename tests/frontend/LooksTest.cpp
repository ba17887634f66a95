#include "content/templates/Looks.h"

#include <gtest/gtest.h>

#include "platform/camera/CameraSystem.h"
#include "platform/render/RenderWorld.h"
#include "tests/frontend/SceneFixture.h"

namespace epoch {
namespace {

int CountNamed(const SceneObject& object, const std::string& name) {
    int count = object.Name() == name ? 1 : 0;
    for (int i = 0; i < object.ChildCount(); ++i) count += CountNamed(*object.Child(i), name);
    return count;
}

TEST(Looks, TrackCoversTheLayoutAndIsAddedOnce) {
    test::SceneFixture scene;
    World& world = scene.engine.GetWorld();
    SceneObject* layout = world.CreateTemplate("Level");
    world.CreateObject("start", layout);
    world.CreateObject("level end", layout)->GetTransform().SetLocalPosition({0, 0, 220});
    EXPECT_FLOAT_EQ(LayoutLength(*layout), 220);

    AddTrackLooks(*layout, LayoutLength(*layout));
    AddTrackLooks(*layout, LayoutLength(*layout));
    EXPECT_EQ(CountNamed(*layout, "Track Looks"), 1);
    EXPECT_FLOAT_EQ(LayoutLength(*layout), 220) << "the scenery does not lengthen the level";

    const SceneObject* strip = layout->FindDescendant("Track Looks/Ground Strip");
    ASSERT_NE(strip, nullptr);
    const Transform& t = strip->GetTransform();
    const float nearEnd = t.Position().z - t.LocalScale().z * 0.5f;
    const float farEnd = t.Position().z + t.LocalScale().z * 0.5f;
    EXPECT_LT(nearEnd, 0.0f);
    EXPECT_GT(farEnd, 220.0f);
    EXPECT_NEAR(t.Position().y + t.LocalScale().y * 0.5f, 0.0f, 1e-5f)
        << "the strip's top is the running surface";
    EXPECT_FLOAT_EQ(t.LocalScale().x, kTrackHalfWidth * 2);
    EXPECT_GT(CountNamed(*layout, "Lane Dash"), 20);

    // A copy of the template is drawn; the template itself is not.
    EXPECT_EQ(RenderWorld::Of(scene.engine).MeshRenderers().Size(), 0u);
    world.Instantiate(*layout);
    EXPECT_GT(RenderWorld::Of(scene.engine).MeshRenderers().Size(), 50u);
}

TEST(Looks, MainCameraIsAddedOnlyWhenTheSceneHasNone) {
    test::SceneFixture scene;
    Camera* made = EnsureMainCamera(scene.engine);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->clearColor, LooksPalette::Sky);
    EXPECT_EQ(CameraSystem::Of(scene.engine).MainCamera(), made);
    EXPECT_EQ(EnsureMainCamera(scene.engine), made);
    EXPECT_EQ(CameraSystem::Of(scene.engine).Cameras().Size(), 1u);
    // Looking down the track from behind the start.
    EXPECT_GT(made->GetTransform().Forward().z, 0.5f);
    EXPECT_LT(made->GetTransform().Forward().y, 0.0f);
    EXPECT_LT(made->GetTransform().Position().z, 0.0f);

    test::SceneFixture own;
    Camera* theirs = own.AddCamera({0, 1, 0}, {0, 1, 5});
    EXPECT_EQ(EnsureMainCamera(own.engine), theirs);
}

TEST(Looks, MainCameraRidesBehindThePlayer) {
    test::SceneFixture scene;
    SceneObject* player = scene.engine.GetWorld().CreateObject("Player");
    player->SetTag("Player");
    player->GetTransform().SetPosition({1, 0, 50});
    Camera* camera = EnsureMainCamera(scene.engine);
    scene.engine.StepFrames(2);
    const Vec3 position = camera->GetTransform().Position();
    EXPECT_NEAR(position.z, 50 - 9.0f, 1e-3f);
    EXPECT_NEAR(position.x, 1, 1e-3f);
    EXPECT_GT(position.y, 3.0f);
}

}  // namespace
}  // namespace epoch

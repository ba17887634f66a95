/*
 * Builds small scenes in a fresh engine and checks the scenery added to a level layout and the
 * camera supplied to a scene. The track tests first give a layout template its end marker, and in
 * one case a path, then add the looks and search the object tree by name for the resulting pieces.
 * Their positions are compared with the layout's length or with points sampled along the path. The
 * camera tests compare the returned camera with the one the camera system holds, then run frames
 * to see it follow a player.
 */
#include "content/templates/Looks.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "platform/camera/CameraSystem.h"
#include "platform/path/Path.h"
#include "platform/render/RenderWorld.h"
#include "player/TrackPath.h"
#include "tests/frontend/SceneFixture.h"

namespace epoch {
namespace {

// Walks depth first, so a parent comes before its children, and the starting object itself can
// match. Matches are appended without clearing `out`, and the pointers stay owned by the object
// tree.
void CollectNamed(const SceneObject& object, const std::string& name, std::vector<const SceneObject*>& out) {
    if (object.Name() == name) out.push_back(&object);
    for (int i = 0; i < object.ChildCount(); ++i) CollectNamed(*object.Child(i), name, out);
}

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
    // The repeated call must leave the first scenery in place, not stack a second copy on it.
    AddTrackLooks(*layout, LayoutLength(*layout));
    EXPECT_EQ(CountNamed(*layout, "Track Looks"), 1);
    EXPECT_FLOAT_EQ(LayoutLength(*layout), 220) << "the scenery does not lengthen the level";

    const SceneObject* strip = layout->FindDescendant("Track Looks/Ground Strip");
    ASSERT_NE(strip, nullptr);
    const Transform& t = strip->GetTransform();
    // The box spans -0.5 to 0.5 before scaling, so half the scale on either side of the centre
    // gives its ends. Both must overshoot the level, which runs from 0 to 220.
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
    // The renderer count is zero just before this, so whatever is counted afterwards comes from
    // the copy.
    world.Instantiate(*layout);
    EXPECT_GT(RenderWorld::Of(scene.engine).MeshRenderers().Size(), 50u);
}

// A layout whose path winds: the strip, its edges and the lane dashes follow the path,
// so the road stays under the runner (and under the objects placed along the path),
// and a straight path still gives one strip.
TEST(Looks, TheTrackFollowsTheLayoutsPath) {
    test::SceneFixture scene;
    World& world = scene.engine.GetWorld();
    // The path and the end marker are set before the looks are added, because the looks are built
    // from them. The world keeps the template; callers only borrow the pointer.
    auto make = [&](const char* name, std::vector<Vec3> points) {
        SceneObject* layout = world.CreateTemplate(name);
        layout->AddComponent<TrackPath>()->path = std::make_shared<const Path>(std::move(points));
        world.CreateObject("level end", layout)->GetTransform().SetLocalPosition({0, 0, 200});
        AddTrackLooks(*layout, LayoutLength(*layout));
        return layout;
    };
    const SceneObject* winding =
        make("Winding", {{0, 0, 0}, {0, 0, 30}, {6, 0, 80}, {-5, 0, 140}, {0, 0, 200}});
    const Path& path = *winding->GetComponent<TrackPath>()->path;

    std::vector<const SceneObject*> strips;
    CollectNamed(*winding, "Ground Strip", strips);
    ASSERT_GT(strips.size(), 3u) << "the curves are laid in pieces";
    // Inside one of the pieces, well clear of its sides: the runner's centre line.
    auto onStrip = [&](const Vec3& point, float margin) {
        for (const SceneObject* strip : strips) {
            const Transform& t = strip->GetTransform();
            const Vec3 local = t.InverseTransformPoint(point);  // the box spans -0.5..0.5
            // Local x is a fraction of the strip's full width, so the margin in world units is
            // divided by that width. With a half width of 4, a margin of 0.2 would lower the limit
            // from 0.5 to 0.475. Height is ignored, and z gets no margin so that points near the
            // joints still count.
            if (std::fabs(local.x) <= 0.5f - margin / (2 * kTrackHalfWidth) && std::fabs(local.z) <= 0.5f)
                return true;
        }
        return false;
    };
    for (double d = 0; d <= path.Length(); d += 1.5) {
        const Vec3 at = path.PositionAtPercent(path.PercentAtDistance(d));
        // Up crossed with a tangent of (0, 0, 1) gives (1, 0, 0), so `side` points across the road
        // to the right.
        const Vec3 side =
            Vec3::Cross(Vec3::Up(), path.TangentAtPercent(path.PercentAtDistance(d))).Normalized();
        EXPECT_TRUE(onStrip(at, 0.2f)) << "the centre line at " << d;
        // Each call searches all strips, so the two edges may lie on different pieces. The 0.3
        // inset leaves room for straight pieces cutting across a curve.
        EXPECT_TRUE(onStrip(at + side * (kTrackHalfWidth - 0.3f), 0) &&
                    onStrip(at - side * (kTrackHalfWidth - 0.3f), 0))
            << "the full width at " << d;
    }
    std::vector<const SceneObject*> dashes;
    CollectNamed(*winding, "Lane Dash", dashes);
    ASSERT_FALSE(dashes.empty());
    for (const SceneObject* dash : dashes) {
        const Vec3 at = dash->GetTransform().Position();
        const double percent = path.ClosestPercent(at);
        const Vec3 nearest = path.PositionAtPercent(percent);
        // Only x and z are compared, so a dash may sit above or below the path.
        EXPECT_NEAR(std::hypot(at.x - nearest.x, at.z - nearest.z), 0, 0.05f) << "a dash at z " << at.z;
        // For unit vectors the dot product is the cosine of the angle between them, so this
        // tolerance allows about 2.5 degrees. A dash pointing backwards would give -1 and fail.
        EXPECT_NEAR(Vec3::Dot(dash->GetTransform().Forward(), path.TangentAtPercent(percent)), 1, 1e-3f)
            << "along the path at z " << at.z;
    }

    const SceneObject* straight = make("Straight", {{0, 0, 0}, {0, 0, 200}});
    EXPECT_EQ(CountNamed(*straight, "Ground Strip"), 1);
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

    // A second engine is needed because the first scene already has a camera.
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
    // The camera's position is read only after frames have run, giving it the chance to follow the
    // player.
    scene.engine.StepFrames(2);
    const Vec3 position = camera->GetTransform().Position();
    // The player stands at z 50 and the camera trails by 9, giving 41, while x matches the
    // player's 1.
    EXPECT_NEAR(position.z, 50 - 9.0f, 1e-3f);
    EXPECT_NEAR(position.x, 1, 1e-3f);
    EXPECT_GT(position.y, 3.0f);
}

}  // namespace
}  // namespace epoch

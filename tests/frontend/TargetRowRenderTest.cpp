// The shipped target templates drawn offscreen and checked against a golden picture:
// a row with every kind of target, as a player meets it.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/frontend/FrontendWindow.h"
#include "app/frontend/Renderer.h"
#include "app/frontend/ScreenshotWriter.h"
#include "content/ContentLibrary.h"
#include "content/templates/CoreTemplates.h"
#include "content/templates/GateTemplates.h"
#include "platform/scene/World.h"
#include "tests/frontend/GoldenImage.h"
#include "tests/frontend/SceneFixture.h"
#include "track/GameObstacleController.h"

namespace epoch {
namespace {

constexpr int kWidth = 270;
constexpr int kHeight = 480;

TEST(TargetRowRender, EveryKindOfTargetReadsAtAGlance) {
    test::SceneFixture scene{kWidth, kHeight};
    FrontendWindow window;
    FrontendWindow::Options options;
    options.width = kWidth;
    options.height = kHeight;
    options.offscreen = true;
    if (!window.Open(options))
        GTEST_SKIP() << "no offscreen OpenGL ES 3 on this machine: " << window.Problem();
    auto renderer = std::make_unique<Renderer>(scene.engine);
    ASSERT_TRUE(renderer->Ready());

    ContentLibrary& library = ContentLibrary::Of(scene.engine);
    RegisterCoreTemplates(library);
    RegisterGateTemplates(library);
    ContentReport report;
    library.Load(EPOCH_SHIPPED_CONTENT_DIR, report);
    ASSERT_TRUE(report.Ok()) << report.Problems().front();

    scene.AddCamera({0, 8, -7}, {0, 0.5f, 8});
    scene.AddMesh(MeshKind::Plane, Color::FromHex(0xD9C6A1FF), {0, 0, 10}, {12, 1, 30});
    const struct {
        const char* name;
        Vec3 at;
    } row[] = {{"Obstacle", {-2.4f, 0, 3}},
               {"Stackable", {0, 0, 3}},
               {"Money", {2.2f, 0, 2}},
               {"Stickman Thrower", {-2.2f, 0, 7}},
               {"Stickman Shooter", {0, 0, 7}},
               {"Stickman Idle", {2.2f, 0, 7}},
               {"Stickman Pusher", {-1.6f, 0, 12}},
               {"Stickman Kicker", {1.6f, 0, 12}},
               {"End Obstacle", {0, 0, 16}}};
    World& world = scene.engine.GetWorld();
    for (const auto& target : row) {
        SceneObject* source = library.Template(target.name);
        ASSERT_NE(source, nullptr) << target.name;
        world.Instantiate(*source, target.at, Quat::Identity());
    }
    // A few frames: labels written, stickmen turned to the runner and posed.
    for (int i = 0; i < 10; ++i) scene.engine.Tick(1.0f / 60);
    renderer->RenderFrame(kWidth, kHeight);
    const ScreenshotWriter::Picture picture = ScreenshotWriter::Capture(kWidth, kHeight);
    // Must show, front: the obstacle (a dark stone frame round a red face with a big '5'), the yellow
    // barrel with steel hoops and its '0', a gold coin; behind: the stickmen in hide clothes with their
    // red health bars; at the back the blue level-end block with its gold top.
    const test::GoldenImage::Result result = test::GoldenImage::Check(picture, "target_row");
    EXPECT_TRUE(result.matches) << "target_row: " << result.message;
}

}  // namespace
}  // namespace epoch

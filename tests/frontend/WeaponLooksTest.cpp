/*
 * Draws one weapon model per case offscreen and compares the captured picture with a golden image.
 * SetUp opens the window before it makes the renderer; the test body then loads the shipped
 * content, copies one level's object into the world, ticks, renders and captures. Scene, window,
 * frame and capture share kSize, so they agree on the picture's size.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/frontend/FrontendWindow.h"
#include "app/frontend/Renderer.h"
#include "app/frontend/ScreenshotWriter.h"
#include "content/ContentLibrary.h"
#include "content/templates/CoreTemplates.h"
#include "content/templates/GateTemplates.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/World.h"
#include "tests/frontend/GoldenImage.h"
#include "tests/frontend/SceneFixture.h"

namespace epoch {
namespace {

constexpr int kSize = 192;

struct KindCase {
    const char* name;
    std::int32_t weaponLevel;
};

// Each kind of weapon in its hand, as the player sees it from behind and above,
// readied for a shot: a sling with a stone, a bow with an arrow, a gun. The models are
// the shipped "Weapon" template's, one per weapon level.
class WeaponLooksGolden : public ::testing::TestWithParam<KindCase> {
protected:
    void SetUp() override {
        FrontendWindow::Options options;
        options.width = kSize;
        options.height = kSize;
        options.offscreen = true;
        // Skipping here returns from SetUp and keeps the test body from running, so the body can
        // count on an open window and a renderer.
        if (!window.Open(options))
            GTEST_SKIP() << "no offscreen OpenGL ES 3 on this machine: " << window.Problem();
        renderer = std::make_unique<Renderer>(scene.engine);
        ASSERT_TRUE(renderer->Ready());
    }
    // Runs after a skipped SetUp too, when the pointer is still null and reset does nothing.
    void TearDown() override { renderer.reset(); }

    test::SceneFixture scene{kSize, kSize};
    FrontendWindow window;
    std::unique_ptr<Renderer> renderer;
};

TEST_P(WeaponLooksGolden, EveryKindOfWeaponReadsAtAGlance) {
    ContentLibrary& library = ContentLibrary::Of(scene.engine);
    RegisterCoreTemplates(library);
    RegisterGateTemplates(library);
    ContentReport report;
    library.Load(EPOCH_SHIPPED_CONTENT_DIR, report);
    ASSERT_TRUE(report.Ok()) << report.Problems().front();
    SceneObject* weapon = library.Template("Weapon");
    ASSERT_NE(weapon, nullptr);
    const std::string level = "Level " + std::to_string(GetParam().weaponLevel);
    SceneObject* source = nullptr;
    // The loop has no break: if both rigs hold the level, the one under "Sling Rig" is taken. The
    // path tried for level 11 is "Gun Rig/Level 11", then "Sling Rig/Level 11".
    for (const char* rig : {"Gun Rig", "Sling Rig"})
        if (SceneObject* found = weapon->FindDescendant(std::string(rig) + "/" + level)) source = found;
    ASSERT_NE(source, nullptr) << level;

    scene.AddCamera({0.9f, 1.3f, -1.6f}, {0, 0.15f, 0.2f});
    SceneObject* model = scene.engine.GetWorld().Instantiate(*source, Vec3::Zero(), Quat::Identity());
    model->SetActive(true);
    // The child is optional; a model without one is drawn as it stands. It is switched on before
    // the tick and the frame, so it is in the picture.
    if (SceneObject* preview = model->FindChild("Bullet Preview")) preview->SetActive(true);
    scene.engine.Tick(1.0f / 60);
    renderer->RenderFrame(kSize, kSize);
    const ScreenshotWriter::Picture picture = ScreenshotWriter::Capture(kSize, kSize);
    // The case name picks the golden image: {"sling", 0} is checked as "weapon_sling".
    const test::GoldenImage::Result result =
        test::GoldenImage::Check(picture, std::string("weapon_") + GetParam().name);
    EXPECT_TRUE(result.matches) << GetParam().name << ": " << result.message;
}

INSTANTIATE_TEST_SUITE_P(Kinds, WeaponLooksGolden,
                         ::testing::Values(KindCase{"sling", 0}, KindCase{"bow", 4}, KindCase{"gun", 11},
                                           KindCase{"gun_top", 18}),
                         [](const ::testing::TestParamInfo<KindCase>& param) {
                             return std::string(param.param.name);
                         });

}  // namespace
}  // namespace epoch

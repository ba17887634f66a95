#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/frontend/FrontendWindow.h"
#include "app/frontend/Renderer.h"
#include "app/frontend/ScreenshotWriter.h"
#include "content/templates/WeaponLooks.h"
#include "platform/scene/SceneObject.h"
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
// readied for a shot: a sling with a stone, a bow with an arrow, a gun.
class WeaponLooksGolden : public ::testing::TestWithParam<KindCase> {
protected:
    void SetUp() override {
        FrontendWindow::Options options;
        options.width = kSize;
        options.height = kSize;
        options.offscreen = true;
        if (!window.Open(options))
            GTEST_SKIP() << "no offscreen OpenGL ES 3 on this machine: " << window.Problem();
        renderer = std::make_unique<Renderer>(scene.engine);
        ASSERT_TRUE(renderer->Ready());
    }
    void TearDown() override { renderer.reset(); }

    test::SceneFixture scene{kSize, kSize};
    FrontendWindow window;
    std::unique_ptr<Renderer> renderer;
};

TEST_P(WeaponLooksGolden, EveryKindOfWeaponReadsAtAGlance) {
    scene.AddCamera({0.9f, 1.3f, -1.6f}, {0, 0.15f, 0.2f});
    SceneObject* anchor = scene.engine.GetWorld().CreateObject("Weapon");
    SceneObject* model = WeaponLooks::AddWeaponModel(*anchor, GetParam().weaponLevel, true);
    if (SceneObject* preview = model->FindChild("Bullet Preview")) preview->SetActive(true);
    scene.engine.Tick(1.0f / 60);
    renderer->RenderFrame(kSize, kSize);
    const ScreenshotWriter::Picture picture = ScreenshotWriter::Capture(kSize, kSize);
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

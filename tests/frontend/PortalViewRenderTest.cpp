// The open portal drawn by the real renderer: the ring shows the next age's world,
// rendered by the portal camera into a texture.
#include <gtest/gtest.h>

#include <memory>

#include "app/frontend/FrontendWindow.h"
#include "app/frontend/Renderer.h"
#include "app/frontend/ScreenshotWriter.h"
#include "content/ContentLibrary.h"
#include "content/scenes/AgeEnvironments.h"
#include "content/templates/CoreTemplates.h"
#include "content/templates/GateTemplates.h"
#include "platform/camera/Camera.h"
#include "progress/EffectEnvironmets.h"
#include "tests/frontend/GoldenImage.h"
#include "tests/progress/ProgressFixture.h"

#ifndef EPOCH_SHIPPED_CONTENT_DIR
#error "the test needs the shipped content folder"
#endif

namespace epoch {
namespace {

constexpr int kWidth = 270;
constexpr int kHeight = 480;

class PortalViewRenderTest : public test::ProgressFixture {
protected:
    void SetUp() override {
        ProgressFixture::SetUp();
        FrontendWindow::Options options;
        options.width = kWidth;
        options.height = kHeight;
        options.offscreen = true;
        if (!window.Open(options))
            GTEST_SKIP() << "no offscreen OpenGL ES 3 on this machine: " << window.Problem();
        engine.Device().SetScreenSize(kWidth, kHeight);
        gates = 0;
        ContentLibrary& library = ContentLibrary::Of(engine);
        RegisterCoreTemplates(library);
        RegisterGateTemplates(library);
        ContentReport report;
        ASSERT_TRUE(library.Load(EPOCH_SHIPPED_CONTENT_DIR, report));
        moreBuild = [this](Engine& e) {
            ContentLibrary& content = ContentLibrary::Of(e);
            World& world = e.GetWorld();
            gateObjects.emplace_back(
                world.Instantiate(*content.Template("PortalGate"), {0, 0, 12}, Quat::Identity()));
            // The shipped age environments in place of the fixture's plain ones.
            SceneObject* envObject = world.FindByName("EnvironmentsManager");
            auto* env = envObject->GetComponent<EnvManager>();
            env->allEnvironmentsForRenderer.clear();
            env->allEnvironmentsForMainCam.clear();
            env->TempGunPreview.clear();
            BuildAgeEnvironments(e, *env, *envObject->AddComponent<EffectEnvironmets>());
            // The level's offset copy that the portal camera looks at: a gate and a strip of track.
            SceneObject* copy = world.CreateObject("Offset Copy");
            copy->GetTransform().SetPosition(LevelManager::kOffsetCopyPosition);
            SceneObject* track = world.CreateObject("Track", copy);
            track->GetTransform().SetLocalPosition({0, -0.05f, 60});
            track->GetTransform().SetLocalScale({6, 0.1f, 160});
            auto trackLook = std::make_shared<Material>();
            trackLook->color = Color::FromHex(0xD9C6A1FF);
            track->AddComponent<MeshRenderer>(Mesh::Primitive(MeshKind::Box), trackLook);
            Camera* portalCamera = world.FindByName(PortalCamera::ObjectName)->GetComponent<Camera>();
            portalCamera->clearColor = Color::FromHex(0xF6C98AFF);
            SceneObject* mainCam = world.CreateObject("Main Camera");
            mainCam->SetTag(Camera::MainCameraTag);
            mainCam->GetTransform().SetPosition({0, 4, -2});
            mainCam->AddComponent<Camera>()->clearColor = Color::FromHex(0x9ED2EAFF);
        };
    }
    void TearDown() override { renderer.reset(); }

    FrontendWindow window;
    std::unique_ptr<Renderer> renderer;
};

TEST_F(PortalViewRenderTest, TheOpenPortalShowsTheNextAgesWorld) {
    Load(0);
    // The previews wait behind the gate, as the environments place them behind a layout's first gate.
    const auto& previews = Find("EnvironmentsManager")->GetComponent<EnvManager>()->TempGunPreview;
    ASSERT_FALSE(previews.empty());
    previews[0]->Parent()->GetTransform().SetPositionZ(12 + 3);
    renderer = std::make_unique<Renderer>(engine);
    ASSERT_TRUE(renderer->Ready());
    StartGame();
    ASSERT_TRUE(Gate().AgeUpOnRuntime());
    Seconds(2);  // the view has slid into the ring
    GateSlider().FillAreaFiller(0.3f);
    renderer->RenderFrame(kWidth, kHeight);
    renderer->RenderFrame(kWidth, kHeight);  // the portal picture is the one drawn this frame
    const ScreenshotWriter::Picture picture = ScreenshotWriter::Capture(kWidth, kHeight);
    EXPECT_EQ(renderer->LastFrame().cameras, 2);
    // The middle of the ring is the other world, not the closed picture or our sky.
    const std::size_t middle = (static_cast<std::size_t>(kHeight) / 2 * kWidth + kWidth / 2) * 3;
    const int r = picture.rgb[middle], g = picture.rgb[middle + 1], b = picture.rgb[middle + 2];
    EXPECT_FALSE(r < 80 && g < 60 && b < 100) << "not the closed picture: " << r << "," << g << "," << b;
    const test::GoldenImage::Result result = test::GoldenImage::Check(picture, "portal_open");
    EXPECT_TRUE(result.matches) << result.message;
}

}  // namespace
}  // namespace epoch

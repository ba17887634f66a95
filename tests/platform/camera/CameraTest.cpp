/*
 * Checks how a Camera turns world points into pixels, which camera counts as the main one, how
 * render textures are created and released, and which spheres a view volume lets through. The
 * tests share a fixture that owns an Engine with one loaded scene; cameras are components on
 * objects in that engine's world, and CameraSystem is asked about them. Enabling, disabling and
 * deactivating are checked straight away, while destroying an object is followed by one stepped
 * frame before its effects are checked. Expected pixels are computed from the field of view and
 * the target size, so they do not depend on the matrices under test.
 */
#include <gtest/gtest.h>

#include <memory>
#include <ostream>

#include "platform/base/Log.h"
#include "platform/camera/Camera.h"
#include "platform/camera/CameraSystem.h"
#include "platform/camera/RenderTexture.h"
#include "platform/camera/ViewVolume.h"
#include "platform/scene/Engine.h"
#include "platform/scene/SceneObject.h"

namespace epoch {
namespace {

class CameraTest : public ::testing::Test {
protected:
    // The sink goes in before the scene is loaded, so messages logged during loading are captured
    // too. The scene's setup function is empty, so it adds no objects of its own.
    void SetUp() override {
        engine.GetLog().SetSink(&log);
        engine.Scenes().RegisterScene("S", [](Engine&) {});
        engine.Scenes().LoadScene("S");
    }
    // The tag is set before the component is added, so the camera sits on an already tagged object
    // from the moment it is attached.
    Camera* MakeCamera(const std::string& name, const std::string& tag = SceneObject::Untagged) {
        SceneObject* object = engine.GetWorld().CreateObject(name);
        object->SetTag(tag);
        return object->AddComponent<Camera>();
    }
    CameraSystem& Cameras() { return CameraSystem::Of(engine); }

    // Declared before the engine and therefore destroyed after it: the engine's log is given a
    // pointer to this sink, which has to stay valid as long as the engine lives.
    CapturingLogSink log;
    Engine engine;
};

// The default screen is 1080 x 1920 portrait; a 60 degree vertical field of view puts
// a point 1 unit off the axis at 10 units 0.1 * cot(30 deg) of the half-height away.
constexpr float kCot30 = 1.7320508f;
constexpr float kAspect = 1080.0f / 1920.0f;
// The horizontal offset is the vertical one divided by the aspect: 540 * (1 + 0.17321 / 0.5625) is
// about 706.28, which is 166.28 pixels right of the centre.
constexpr float kRightOfCentre = 540.0f * (1.0f + 0.1f * kCot30 / kAspect);
// 960 * 1.17321 is about 1126.28, again 166.28 pixels from the centre, because one world unit
// covers as many pixels across as up. The plus sign also fixes that screen y grows upwards.
constexpr float kAboveCentre = 960.0f * (1.0f + 0.1f * kCot30);

// In the expected value x and y are pixels, while z is the distance along the view in world units
// and turns negative behind the camera.
struct ScreenCase {
    const char* name;
    Vec3 cameraPosition;
    Vec3 cameraEuler;
    Vec3 world;
    Vec3 expected;
};
// GoogleTest finds this by argument-dependent lookup, so it must stay in the same namespace as
// ScreenCase; otherwise a failure would print the raw bytes of the case.
void PrintTo(const ScreenCase& c, std::ostream* out) {
    *out << c.name;
}

class WorldToScreenTest : public CameraTest, public ::testing::WithParamInterface<ScreenCase> {};

TEST_P(WorldToScreenTest, ProjectsToPixelsWithDepthAlongTheView) {
    const ScreenCase& c = GetParam();
    Camera* camera = MakeCamera("Cam");
    camera->GetTransform().SetPosition(c.cameraPosition);
    camera->GetTransform().SetEulerAngles(c.cameraEuler);
    // Scale on the camera's object must not distort what it sees.
    camera->GetTransform().SetLocalScale({2, 3, 4});
    // Pixels are compared to 0.05 and depth to 0.0001. If the scale of 4 along z leaked into the
    // view, the depth of 10 would be far outside that tolerance.
    Vec3 screen = camera->WorldToScreenPoint(c.world);
    EXPECT_NEAR(screen.x, c.expected.x, 0.05f);
    EXPECT_NEAR(screen.y, c.expected.y, 0.05f);
    EXPECT_NEAR(screen.z, c.expected.z, 1e-4f);
}

// In the Behind case the point is at z -15 and the camera at z -10 looks along +z, so the depth is
// -15 + 10 = -5; the pixel stays at the centre because the point is on the axis. The case names
// become test names, so they must be unique and alphanumeric.
INSTANTIATE_TEST_SUITE_P(
    Cases, WorldToScreenTest,
    ::testing::Values(ScreenCase{"Centre", {0, 0, -10}, {0, 0, 0}, {0, 0, 0}, {540, 960, 10}},
                      ScreenCase{"Right", {0, 0, -10}, {0, 0, 0}, {1, 0, 0}, {kRightOfCentre, 960, 10}},
                      ScreenCase{"Above", {0, 0, -10}, {0, 0, 0}, {0, 1, 0}, {540, kAboveCentre, 10}},
                      // Turned to look down -X: its right is +Z.
                      ScreenCase{"Yawed", {10, 0, 0}, {0, -90, 0}, {0, 0, 1}, {kRightOfCentre, 960, 10}},
                      // Looking straight down: its up is +Z.
                      ScreenCase{"Pitched", {0, 10, 0}, {90, 0, 0}, {0, 0, 1}, {540, kAboveCentre, 10}},
                      ScreenCase{"Behind", {0, 0, -10}, {0, 0, 0}, {0, 0, -15}, {540, 960, -5}}),
    [](const ::testing::TestParamInfo<ScreenCase>& param) { return std::string(param.param.name); });

// The camera is not told about the new screen size, so the projection has to pick up the current
// size of its target on each call. Field of view is vertical, so only the horizontal factor
// changes with the aspect.
TEST_F(CameraTest, ScreenPointsFollowTheScreenSizeAndTheTargetTexture) {
    Camera* camera = MakeCamera("Cam");
    camera->GetTransform().SetPosition({0, 0, -10});
    engine.Device().SetScreenSize(1920, 1080);
    Vec3 landscape = camera->WorldToScreenPoint({1, 0, 0});
    // 960 * (1 + 0.17321 * 0.5625) is about 1053.5: the height is now 1080, so the same point lies
    // only 93.5 pixels from the centre.
    EXPECT_NEAR(landscape.x, 960.0f * (1.0f + 0.1f * kCot30 * 1080.0f / 1920.0f), 0.05f);
    EXPECT_NEAR(landscape.y, 540.0f, 0.05f);

    // A camera drawing into a texture answers in the texture's pixels.
    camera->SetTargetTexture(std::make_shared<RenderTexture>(512, 256));
    Vec3 texture = camera->WorldToScreenPoint({1, 0, 0});
    // The texture's aspect is 512 / 256 = 2, giving 256 * 1.0866, or about 278.2.
    EXPECT_NEAR(texture.x, 256.0f * (1.0f + 0.1f * kCot30 / 2.0f), 0.05f);
    EXPECT_NEAR(texture.y, 128.0f, 0.05f);
}

// The matrix takes points with +z ahead of the camera. After the perspective divide the near plane
// lands on -1 and the far plane on +1.
TEST_F(CameraTest, ProjectionMapsTheClipPlanesToTheDepthRange) {
    Camera* camera = MakeCamera("Cam");
    camera->nearClip = 0.5f;
    camera->farClip = 50;
    Mat4 projection = camera->ProjectionMatrix(camera->Aspect());
    EXPECT_NEAR(projection.MultiplyPointProjective({0, 0, 0.5f}).z, -1.0f, 1e-5f);
    EXPECT_NEAR(projection.MultiplyPointProjective({0, 0, 50}).z, 1.0f, 1e-5f);
}

TEST_F(CameraTest, MainCameraIsTheFirstEnabledTaggedOne) {
    Camera* untagged = MakeCamera("Plain");
    EXPECT_EQ(Cameras().MainCamera(), nullptr) << "an untagged camera is never the main one";

    Camera* first = MakeCamera("First", Camera::MainCameraTag);
    Camera* second = MakeCamera("Second", Camera::MainCameraTag);
    EXPECT_EQ(Cameras().MainCamera(), first);
    // The list counts untagged cameras as well; the tag matters only when the main one is picked.
    EXPECT_EQ(Cameras().Cameras().Size(), 3u);

    first->SetEnabled(false);
    EXPECT_EQ(Cameras().MainCamera(), second);
    first->SetEnabled(true);
    EXPECT_EQ(Cameras().MainCamera(), second) << "re-enabled later, so no longer the first";

    // Deactivating the object takes its camera out of the running just as disabling the component
    // does.
    second->Object().SetActive(false);
    EXPECT_EQ(Cameras().MainCamera(), first);

    // An explicit choice wins while it is enabled; otherwise the tag rule applies again.
    Cameras().SetMainCamera(untagged);
    EXPECT_EQ(Cameras().MainCamera(), untagged);
    untagged->SetEnabled(false);
    EXPECT_EQ(Cameras().MainCamera(), first);
    untagged->SetEnabled(true);
    // Null clears the explicit choice. The untagged camera is enabled again here, so without this
    // call it would win once more.
    Cameras().SetMainCamera(nullptr);
    EXPECT_EQ(Cameras().MainCamera(), first);

    engine.GetWorld().Destroy(&first->Object());
    engine.StepFrames(1);
    // Nothing is left to pick: the second camera's object is still inactive and the remaining
    // camera has no tag.
    EXPECT_EQ(Cameras().MainCamera(), nullptr);
}

TEST_F(CameraTest, TemplateCopySettingsButNotState) {
    RenderTexture authored(640, 480, DepthStencilFormat::Depth24Stencil8, RenderTextureFormat::Rgba16F);
    authored.SetName("PortalView");
    authored.SetSamples(4);
    ASSERT_TRUE(authored.Create());

    // The portal view: a copy of the template at the screen's size with a 16-bit depth.
    std::shared_ptr<RenderTexture> view = RenderTexture::FromTemplate(authored);
    // The template is already created, yet the copy starts without a device image and with
    // generation 0; name, size, formats and sample count are what carry over.
    EXPECT_FALSE(view->IsCreated());
    EXPECT_EQ(view->Generation(), 0u);
    EXPECT_EQ(view->Name(), "PortalView");
    EXPECT_EQ(view->Width(), 640);
    EXPECT_EQ(view->Format(), RenderTextureFormat::Rgba16F);
    EXPECT_EQ(view->Samples(), 4);
    EXPECT_EQ(view->StencilBits(), 8);

    // Size and depth format are changed before Create, so the first image already has the final
    // settings and the generation ends at 1.
    view->SetSize(engine.Device().ScreenWidth(), engine.Device().ScreenHeight());
    view->SetDepthStencil(DepthStencilFormat::Depth16);
    EXPECT_EQ(view->DepthBits(), 16);
    EXPECT_EQ(view->StencilBits(), 0);
    ASSERT_TRUE(view->Create());
    EXPECT_EQ(view->Width(), 1080);
    EXPECT_EQ(view->Height(), 1920);
    EXPECT_EQ(view->Generation(), 1u);
}

TEST_F(CameraTest, TextureCreationChecksTheSizeAndSettingChangesRelease) {
    RenderTexture texture(0, 256);
    EXPECT_FALSE(texture.Create());
    texture.SetSize(RenderTexture::kMaxSize + 1, 256);
    EXPECT_FALSE(texture.Create());
    // The limit is inclusive: kMaxSize passes and one more fails, as does a width of zero.
    texture.SetSize(RenderTexture::kMaxSize, 256);
    ASSERT_TRUE(texture.Create());
    EXPECT_TRUE(texture.Create()) << "creating a created texture is harmless";
    EXPECT_EQ(texture.Generation(), 1u);

    // The device image no longer matches a changed setting.
    texture.SetFormat(RenderTextureFormat::Rgb565);
    EXPECT_FALSE(texture.IsCreated());
    EXPECT_EQ(texture.ReleaseCount(), 1);
    texture.Release();
    EXPECT_EQ(texture.ReleaseCount(), 1) << "releasing twice gives up one image";
    ASSERT_TRUE(texture.Create());
    // The generation counts images really made: the repeated Create above did not raise it, and
    // the Create after the release did.
    EXPECT_EQ(texture.Generation(), 2u);
}

TEST_F(CameraTest, OwnedTargetIsReleasedWhenReplacedOrWhenTheCameraGoes) {
    Camera* camera = MakeCamera("RenderCam1");
    auto first = std::make_shared<RenderTexture>(1080, 1920);
    auto second = std::make_shared<RenderTexture>(1080, 1920);
    ASSERT_TRUE(first->Create() && second->Create());

    camera->SetTargetTexture(first, TextureOwnership::Camera);
    // Handing over the owned texture again must not release it as the old target, or the camera
    // would be left drawing into a texture without an image.
    camera->SetTargetTexture(first, TextureOwnership::Camera);
    EXPECT_TRUE(first->IsCreated()) << "the same texture again is no replacement";

    camera->SetTargetTexture(second, TextureOwnership::Camera);
    EXPECT_FALSE(first->IsCreated());
    EXPECT_EQ(first->ReleaseCount(), 1);
    EXPECT_TRUE(second->IsCreated());
    EXPECT_EQ(camera->TargetTexture(), second);

    // A copy of the camera shows the texture but does not own it.
    SceneObject* copy = engine.GetWorld().Instantiate(camera->Object());
    EXPECT_EQ(copy->GetComponent<Camera>()->TargetTexture(), second);
    EXPECT_FALSE(copy->GetComponent<Camera>()->OwnsTargetTexture());
    engine.GetWorld().Destroy(copy);
    engine.StepFrames(1);
    EXPECT_TRUE(second->IsCreated());

    engine.GetWorld().Destroy(&camera->Object());
    // The test's own shared pointer keeps the texture object alive, so its state can still be read
    // after the camera is gone. The count of 1 shows that destroying the copy earlier released
    // nothing.
    engine.StepFrames(1);
    EXPECT_FALSE(second->IsCreated());
    EXPECT_EQ(second->ReleaseCount(), 1);
}

TEST_F(CameraTest, SharedTargetIsLeftToItsOwner) {
    Camera* camera = MakeCamera("Cam");
    auto shared = std::make_shared<RenderTexture>(256, 256);
    ASSERT_TRUE(shared->Create());
    // Without an ownership argument the camera only borrows the texture, so clearing the target
    // leaves the image alone.
    camera->SetTargetTexture(shared);
    camera->SetTargetTexture(nullptr);
    EXPECT_TRUE(shared->IsCreated());
    EXPECT_EQ(shared->ReleaseCount(), 0);
}

TEST_F(CameraTest, AViewVolumeHoldsWhatTheCameraMayShow) {
    // At the origin looking down +z, 60 degrees high, clips 0.3..1000; sides taken at least
    // ViewVolume::kWidestAspect wide: tan(30) x 2 = 1.155 across per unit ahead.
    Camera* camera = MakeCamera("Eye");
    struct Case {
        const char* what;
        Vec3 centre;
        float radius;
        bool mayShow;
    };
    // A sphere passes when any part may be inside. At z 10 the top edge is at 5.774, so a centre
    // at y 7 is 1.226 * cos(30) = 1.06 outside the slanted plane and radius 1 misses, while y 6.2
    // is 0.37 outside and reaches in. The side edge is at 11.55, which lets x 11 through.
    const Case cases[] = {
        {"ahead", {0, 0, 10}, 0.1f, true},
        {"behind", {0, 0, -10}, 1, false},
        {"behind, reaching past the eye", {0, 0, -0.5f}, 1, true},
        {"beyond the far clip", {0, 0, 1002}, 1, false},
        {"straddling the far clip", {0, 0, 1000.5f}, 1, true},
        {"above the top", {0, 7, 10}, 1, false},
        {"crossing the top", {0, 6.2f, 10}, 1, true},
        {"beside, within the widest picture", {11, 0, 10}, 0.1f, true},
        {"beside, past the widest picture", {13, 0, 10}, 0.5f, false},
    };
    const ViewVolume view = ViewVolume::Of(*camera);
    for (const Case& c : cases) EXPECT_EQ(view.MayShow(c.centre, c.radius), c.mayShow) << c.what;

    // Where the camera stands and looks counts: turned round, behind is ahead.
    camera->GetTransform().SetRotation(Quat::Euler(0, 180, 0));
    // The volume is built anew after the turn, so it reflects the camera's current rotation.
    EXPECT_TRUE(ViewVolume::Of(*camera).MayShow({0, 0, -10}, 0.1f));
    EXPECT_FALSE(ViewVolume::Of(*camera).MayShow({0, 0, 10}, 1));
}

}  // namespace
}  // namespace epoch

// Frames drawn offscreen by the real renderer (Mesa's software renderer where there
// is no GPU), checked against golden pictures and by probing pixels.
#include <gtest/gtest.h>

#include <memory>

#include "app/frontend/FrontendWindow.h"
#include "app/frontend/Renderer.h"
#include "app/frontend/ScreenshotWriter.h"
#include "content/ContentLibrary.h"
#include "content/ModelLoader.h"
#include "content/templates/CoreTemplates.h"
#include "content/templates/GateTemplates.h"
#include "feedback/HitFeedback.h"
#include "platform/camera/PostProcessVolume.h"
#include "platform/input/Input.h"
#include "platform/render/ParticleEffect.h"
#include "platform/render/RenderWorld.h"
#include "platform/render/TextLabel3D.h"
#include "platform/render/Trail.h"
#include "platform/scene/World.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RawImage.h"
#include "platform/ui/RectTransform.h"
#include "tests/frontend/GoldenImage.h"
#include "tests/frontend/InterfaceBuilder.h"
#include "tests/frontend/SceneFixture.h"
#include "track/LayerGateController.h"

namespace epoch {
namespace {

constexpr int kWidth = 270;
constexpr int kHeight = 480;
// A level's frame stays within this many draw calls.
constexpr int kDrawCallBudget = 20;

struct Rgb {
    int r, g, b;
};

class OffscreenRenderTest : public ::testing::Test {
protected:
    void SetUp() override {
        FrontendWindow::Options options;
        options.width = kWidth;
        options.height = kHeight;
        options.offscreen = true;
        if (!window.Open(options))
            GTEST_SKIP() << "no offscreen OpenGL ES 3 on this machine: " << window.Problem();
        renderer = std::make_unique<Renderer>(scene.engine);
        ASSERT_TRUE(renderer->Ready());
    }
    void TearDown() override { renderer.reset(); }

    ScreenshotWriter::Picture Draw() {
        renderer->RenderFrame(kWidth, kHeight);
        return ScreenshotWriter::Capture(kWidth, kHeight);
    }
    // x from the left, y from the top, as the picture is stored.
    static Rgb At(const ScreenshotWriter::Picture& p, int x, int y) {
        const std::size_t i =
            (static_cast<std::size_t>(y) * static_cast<std::size_t>(p.width) + static_cast<std::size_t>(x)) *
            3;
        return {p.rgb[i], p.rgb[i + 1], p.rgb[i + 2]};
    }
    static void ExpectNear(Rgb actual, Color expected, int tolerance, const char* what) {
        EXPECT_NEAR(actual.r, expected.r * 255, tolerance) << what;
        EXPECT_NEAR(actual.g, expected.g * 255, tolerance) << what;
        EXPECT_NEAR(actual.b, expected.b * 255, tolerance) << what;
    }
    void ExpectGolden(const ScreenshotWriter::Picture& picture, const std::string& name) {
        const test::GoldenImage::Result result = test::GoldenImage::Check(picture, name);
        EXPECT_TRUE(result.matches) << name << ": " << result.message;
    }

    SceneObject* AddCanvas() {
        SceneObject* canvas = scene.engine.GetWorld().CreateObject("Canvas");
        canvas->AddComponent<Canvas>();
        return canvas;
    }
    // In interface units of the 1080 x 1920 reference (a quarter pixel each here).
    SceneObject* AddRect(SceneObject* parent, Vec2 anchor, Vec2 size, Vec2 offset) {
        SceneObject* object = scene.engine.GetWorld().CreateObject("Element", parent);
        auto* rect = object->AddComponent<RectTransform>();
        rect->SetAnchors(anchor, anchor);
        rect->SetSizeDelta(size);
        rect->SetAnchoredPosition(offset);
        return object;
    }

    test::SceneFixture scene{kWidth, kHeight};
    FrontendWindow window;
    std::unique_ptr<Renderer> renderer;
};

TEST_F(OffscreenRenderTest, PrimitivesAndInterfaceMatchTheGolden) {
    const Color sky = Color::FromHex(0x9ED2EAFF);
    scene.AddCamera({0, 3, -6}, {0, 0.8f, 2.5f}, sky);
    scene.AddMesh(MeshKind::Plane, Color::FromHex(0x8DBF7AFF), {0, 0, 4}, {14, 1, 16});
    scene.AddMesh(MeshKind::Box, Color::FromHex(0xE7765AFF), {-1.7f, 0.5f, 2}, Vec3::One(),
                  RenderMode::Opaque, {0, 30, 0});
    scene.AddMesh(MeshKind::Sphere, Color::FromHex(0x4A7BD0FF), {0, 0.7f, 3}, {1.4f, 1.4f, 1.4f});
    scene.AddMesh(MeshKind::Cylinder, Color::FromHex(0x4F9A6BFF), {1.7f, 0.6f, 2}, {1, 1.2f, 1});
    scene.AddMesh(MeshKind::Capsule, Color::FromHex(0xFFC83DFF), {0.9f, 1, 6}, {1.6f, 2, 1.6f});
    scene.AddMesh(MeshKind::Quad, Color::White().WithAlpha(0.45f), {-0.5f, 1.1f, 0.8f}, {1.2f, 1.2f, 1},
                  RenderMode::Transparent);

    SceneObject* canvas = AddCanvas();
    SceneObject* panel = AddRect(canvas, {0.5f, 1}, {980, 260}, {0, -170});
    panel->AddComponent<Image>("ui/panel")->SetColor({0.1f, 0.1f, 0.14f, 0.75f});
    SceneObject* title = AddRect(panel, {0.5f, 0.5f}, {900, 120}, {0, 40});
    test::AddText(*title, "Epoch 42", 96, {1, 1, 1, 1});
    Image* bar = AddRect(panel, {0.5f, 0.5f}, {860, 44}, {0, -70})->AddComponent<Image>("ui/slider_fill");
    bar->SetType(ImageType::Filled);
    bar->SetFillAmount(0.6f);
    SceneObject* button = AddRect(canvas, {0.5f, 0}, {520, 180}, {0, 260});
    button->AddComponent<Image>("ui/button_yellow");
    button->AddComponent<Button>();
    test::AddText(*AddRect(button, {0.5f, 0.5f}, {500, 160}, {0, 0}), "PLAY", 88, {0.2f, 0.13f, 0, 1});

    scene.engine.Tick(1.0f / 60);
    const ScreenshotWriter::Picture picture = Draw();
    EXPECT_LE(renderer->DrawCalls(), kDrawCallBudget);
    // Probes that hold whatever the golden says: the sky above the panel, the
    // yellow button near the bottom.
    ExpectNear(At(picture, 3, 150), sky, 6, "sky");
    const Rgb buttonPixel = At(picture, kWidth / 2 - 50, kHeight - 65 - 10);
    EXPECT_GT(buttonPixel.r, 200);
    EXPECT_LT(buttonPixel.b, 120);
    ExpectGolden(picture, "primitives_interface");
}

TEST_F(OffscreenRenderTest, PortalLabelEffectsAndVignetteMatchTheGolden) {
    constexpr int kPortalLayer = 5;
    const Color otherSky = Color::FromHex(0xF2A65AFF);
    Camera* main = scene.AddCamera({0, 2.5f, -6}, {0, 1.5f, 3});
    main->cullingMask = ~(1u << kPortalLayer);

    // The other age, seen only by the portal camera, drawn into a texture.
    auto portal = std::make_shared<RenderTexture>(128, 160);
    portal->SetName("portal");
    ASSERT_TRUE(portal->Create());
    Camera* through = scene.AddCamera({0, 40, -8}, {0, 38, 10}, otherSky);
    through->Object().SetTag("Untagged");
    through->cullingMask = 1u << kPortalLayer;
    through->SetTargetTexture(portal);
    for (int i = 0; i < 3; ++i)
        scene
            .AddMesh(MeshKind::Box, Color::FromHex(0x6B3FA0FF), {static_cast<float>(i) * 2 - 2, 38, 4},
                     {1, 3, 1})
            ->Object()
            .SetLayer(kPortalLayer);

    auto view = std::make_shared<Material>();
    view->renderTexture = portal;
    scene.AddMesh(Mesh::Primitive(MeshKind::Quad), view, {0, 1.6f, 3}, {2.4f, 3, 1});
    scene.AddMesh(MeshKind::Plane, Color::FromHex(0xD9C6A1FF), {0, 0, 4}, {10, 1, 14});

    SceneObject* label = scene.engine.GetWorld().CreateObject("Label");
    label->GetTransform().SetPosition({0, 3.6f, 3});
    auto* text = label->AddComponent<TextLabel3D>("+25");
    text->color = Color::FromHex(0x4CC46AFF);
    text->size = 0.8f;

    SceneObject* sparks = scene.engine.GetWorld().CreateObject("Sparks");
    sparks->GetTransform().SetPosition({-1.8f, 0.3f, 1.5f});
    ParticleBurst burst;
    burst.count = 30;
    burst.color = Color::FromHex(0xFFC83DFF);
    burst.speed = 3;
    burst.spreadAngle = 70;
    burst.size = 0.25f;
    sparks->AddComponent<ParticleEffect>(burst)->Play();

    SceneObject* shot = scene.engine.GetWorld().CreateObject("Shot");
    auto* trail = shot->AddComponent<Trail>();
    trail->time = 1;
    trail->startWidth = 0.3f;
    trail->startColor = Color::FromHex(0xE7765AFF);

    auto* volume = scene.engine.GetWorld().CreateObject("Volume")->AddComponent<PostProcessVolume>();
    volume->vignette.intensity = 0.45f;
    volume->vignette.smoothness = 0.35f;

    SceneObject* canvas = AddCanvas();
    AddRect(canvas, {0, 0}, {300, 360}, {190, 220})->AddComponent<RawImage>("portal");
    ScreenBurst coins;
    coins.start = {60, 60};
    coins.targetPoint = {240, 450};
    coins.count = 8;
    coins.size = 14;
    coins.color = Color::FromHex(0xFFC83DFF);
    RenderWorld::Of(scene.engine).StartScreenBurst(coins);

    for (int i = 0; i < 12; ++i) {
        shot->GetTransform().SetPosition(
            {1.8f - 0.05f * static_cast<float>(i), 0.8f, 0.5f + 0.25f * static_cast<float>(i)});
        scene.engine.Tick(1.0f / 60);
    }
    const ScreenshotWriter::Picture picture = Draw();
    EXPECT_LE(renderer->DrawCalls(), kDrawCallBudget);
    EXPECT_EQ(renderer->LastFrame().cameras, 2);
    // The portal quad's middle shows the other age's sky.
    ExpectNear(At(picture, kWidth / 2, 215), otherSky, 12, "portal picture");
    ExpectGolden(picture, "portal_effects");
}

// The shipped gates side by side, each layer gate one hit into its layer: frames and
// panels coloured by sign (a plus badge on the good ones, a minus and light stripes on
// the bad), steel bars with gold padlocks over the layer gates' bars, big signed numbers,
// planks, blue drums between steel doors, the pink band, cracked glass, bricks; the
// specks of each layer's break burst (pale ones of glass, brown of planks) still falling.
TEST_F(OffscreenRenderTest, GateRowShowsEveryKindAndMatchesTheGolden) {
    ContentLibrary& library = ContentLibrary::Of(scene.engine);
    RegisterCoreTemplates(library);
    RegisterGateTemplates(library);
    ContentReport report;
    library.Load(EPOCH_SHIPPED_CONTENT_DIR, report);
    ASSERT_TRUE(report.Ok()) << report.Problems().front();
    scene.AddCamera({0, 15, -9}, {0, 0, 7});
    scene.AddMesh(MeshKind::Plane, Color::FromHex(0xD9C6A1FF), {0, 0, 6}, {16, 1, 24});
    const char* rows[3][3] = {{"Gate Power +", "Layer Gate woodLayer", "Gate Fire Rate -"},
                              {"Layer Gate glassLayer", "Layer Gate bulletLayer", "Layer Gate brickLayer"},
                              {"Layer Gate rubberLayer", "Gate Group", "Layer Gate multipleBulletLayer"}};
    std::vector<LayerGateController*> layers;
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column) {
            SceneObject* source = library.Template(rows[row][column]);
            ASSERT_NE(source, nullptr) << rows[row][column];
            SceneObject* gate = scene.engine.GetWorld().Instantiate(
                *source, {static_cast<float>(column - 1) * 3.3f, 0, static_cast<float>(row) * 6},
                Quat::Identity());
            if (auto* layer = gate->GetComponent<LayerGateController>()) layers.push_back(layer);
        }
    for (LayerGateController* layer : layers) layer->TakeDamage(1, nullptr);
    scene.engine.StepFrames(15, 1.0f / 60);
    const ScreenshotWriter::Picture picture = Draw();
    EXPECT_LE(renderer->DrawCalls(), 60);
    ExpectGolden(picture, "gate_row");
}

TEST_F(OffscreenRenderTest, TransparentSurfacesBlendFarToNear) {
    scene.AddCamera({0, 0, -5}, {0, 0, 0}, Color::Black());
    // Unlit half-transparent colours: black lit, the colour as emission.
    auto glass = [](Color tint) {
        auto material = std::make_shared<Material>();
        material->color = Color::Black().WithAlpha(0.5f);
        material->emission = tint;
        material->renderMode = RenderMode::Transparent;
        return material;
    };
    // Listed near first, so only the depth sort can put the far one first.
    scene.AddMesh(Mesh::Primitive(MeshKind::Quad), glass(Color::Blue()), {0, 0, 0}, {3, 3, 1});
    scene.AddMesh(Mesh::Primitive(MeshKind::Quad), glass(Color::Red()), {0, 0, 2}, {6, 6, 1});
    scene.engine.Tick(1.0f / 60);
    const Rgb middle = At(Draw(), kWidth / 2, kHeight / 2);
    // Red over black, then blue over that: blue at half, red at a quarter.
    EXPECT_NEAR(middle.b, 128, 8);
    EXPECT_NEAR(middle.r, 64, 8);
}

TEST_F(OffscreenRenderTest, RenderTextureIsRemadeWhenItsGenerationChanges) {
    auto texture = std::make_shared<RenderTexture>(64, 64);
    ASSERT_TRUE(texture->Create());
    // The picture's camera sees an empty layer: its picture is its clear colour.
    Camera* camera = scene.AddCamera({0, 0, -5}, {0, 0, 0}, Color::Green());
    camera->SetTargetTexture(texture);
    camera->cullingMask = 1u << 7;
    scene.AddCamera({0, 0, -5}, {0, 0, 0}, Color::Black());
    auto shows = std::make_shared<Material>();
    shows->renderTexture = texture;
    scene.AddMesh(Mesh::Primitive(MeshKind::Quad), shows, {0, 0, 0}, {4, 4, 1});
    scene.engine.Tick(1.0f / 60);

    ExpectNear(At(Draw(), kWidth / 2, kHeight / 2), Color::Green(), 4, "first picture");
    EXPECT_EQ(renderer->Targets().BuildCount(), 1);
    Draw();
    EXPECT_EQ(renderer->Targets().BuildCount(), 1) << "an unchanged texture keeps its framebuffer";

    texture->SetSize(32, 16);  // releases it
    ASSERT_TRUE(texture->Create());
    camera->clearColor = Color::Red();
    ExpectNear(At(Draw(), kWidth / 2, kHeight / 2), Color::Red(), 4, "picture after the remake");
    EXPECT_EQ(renderer->Targets().BuildCount(), 2);
    const RenderTargetCache::Target* target = renderer->Targets().Find(texture.get());
    ASSERT_NE(target, nullptr);
    EXPECT_EQ(target->width, 32);
    EXPECT_EQ(target->height, 16);

    texture->Release();
    const Rgb released = At(Draw(), kWidth / 2, kHeight / 2);
    EXPECT_NEAR(released.r, released.g, 8)
        << "a released picture shows as plain lit white, not the stale red";
    EXPECT_EQ(renderer->Targets().BuildCount(), 2);
}

TEST_F(OffscreenRenderTest, HundredsOfMeshesAreAFewInstancedDraws) {
    scene.AddCamera({0, 12, -20}, {0, 0, 10});
    for (int i = 0; i < 400; ++i)
        scene.AddMesh(i % 2 ? MeshKind::Box : MeshKind::Sphere,
                      Color(0.2f + 0.002f * static_cast<float>(i), 0.5f, 0.6f),
                      {static_cast<float>(i % 20) - 10, 0.5f, static_cast<float>(i / 20) * 1.5f},
                      {0.8f, 0.8f, 0.8f});
    scene.engine.Tick(1.0f / 60);
    Draw();
    // The few outside the view are culled; the rest are one draw per shape.
    EXPECT_GT(renderer->LastFrame().instances, 300);
    EXPECT_EQ(renderer->DrawCalls(), 2);
}

TEST_F(OffscreenRenderTest, BlendShapeWeightsMoveTheSurface) {
    scene.AddCamera({0, 0, -5}, {0, 0, 0}, Color::Black());
    // A square whose top edge a blend shape lifts by one unit.
    Mesh::BlendShape lift{"lift", {{0, 0, 0}, {0, 0, 0}, {0, 1, 0}, {0, 1, 0}}};
    auto mesh =
        Mesh::FromData({{-1, -1, 0}, {1, -1, 0}, {1, 1, 0}, {-1, 1, 0}}, {}, {0, 1, 2, 0, 2, 3}, {lift});
    ASSERT_NE(mesh, nullptr);
    auto material = std::make_shared<Material>();
    material->color = Color::White();
    material->emission = Color::White();  // flat white, whatever the light
    MeshRenderer* renderer3d = scene.AddMesh(mesh, material, {0, 0, 0});
    scene.engine.Tick(1.0f / 60);
    // Above the square's top edge on screen.
    const int probeY = kHeight / 2 - 85;
    EXPECT_LT(At(Draw(), kWidth / 2, probeY).r, 20);
    renderer3d->SetBlendShapeWeight(0, 100);
    EXPECT_GT(At(Draw(), kWidth / 2, probeY).r, 235);
    renderer3d->SetBlendShapeWeight(0, 0);
    EXPECT_LT(At(Draw(), kWidth / 2, probeY).r, 20) << "back to the base shape";
}

// The shipped models, as a player sees them: each weapon kind of each age with its
// bullets, and the track's pieces behind. Every copy of a model shares its meshes, so
// copies cost no draws of their own (a level frame shows far fewer kinds at once and
// keeps to the budget; see GameScreensTest).
TEST_F(OffscreenRenderTest, ShippedModelsMatchTheGolden) {
    scene.AddCamera({0, 4.2f, -6.0f}, {0, 0.8f, 3});
    World& world = scene.engine.GetWorld();
    auto place = [&](const char* file, Vec3 position, float scale, Vec3 euler = {}) {
        std::string problem;
        const auto model = ModelLoader::FromFile(
            std::string(EPOCH_SHIPPED_CONTENT_DIR) + "/models/" + file + ".glb", problem);
        ASSERT_NE(model, nullptr) << file << ": " << problem;
        SceneObject* holder = world.CreateObject(file);
        holder->GetTransform().SetLocal(position, Quat::Euler(euler), Vec3::One() * scale);
        model->Instantiate(*holder);
    };
    // Back row: a gate of each sign, a brick layer, a stickman, a calendar, the portal.
    place("gate-positive", {-4.2f, 0, 7}, 1);
    place("gate-negative", {-0.9f, 0, 7}, 1);
    place("layer-brick", {-0.9f, 1.1f, 6.8f}, 1);
    place("stickman-castle", {1.7f, 0, 5}, 1);
    place("calendar", {3.1f, 0, 5.5f}, 0.8f);
    place("portal", {4.7f, 0, 9}, 0.45f);
    // Middle row: a coin, a crate, a bullet pickup, a level-end block.
    place("coin", {-2.6f, 0, 3}, 1);
    place("obstacle-crate", {-1.4f, 0, 3.5f}, 0.8f);
    place("pickup-bullet", {0.1f, 0, 3}, 0.8f);
    place("levelend-block", {2.1f, 0, 3.2f}, 0.5f);
    // Front: the three weapon kinds in hands, their bullets beside them.
    const char* weapons[] = {"weapon-sling-1", "weapon-bow-1", "weapon-gun-1"};
    const char* bullets[] = {"bullet-1", "bullet-5", "bullet-12"};
    for (int i = 0; i < 3; ++i) {
        const float x = -1.8f + 1.8f * static_cast<float>(i);
        place("hand-right", {x, 0.4f, -0.2f}, 1.2f, {25, 0, 0});
        place(weapons[i], {x, 0.7f, -0.25f}, 1.8f, {25, 0, 0});
        place(bullets[i], {x + 0.75f, 0.5f, -0.2f}, 1.8f, {0, 60, 0});
    }
    scene.AddMesh(MeshKind::Plane, Color::FromHex(0xD9C6A1FF), {0, 0, 5}, {14, 1, 14});
    scene.engine.Tick(1.0f / 60);
    const ScreenshotWriter::Picture picture = Draw();
    // One draw per distinct mesh: the three hands are one, whatever their number.
    EXPECT_LE(renderer->DrawCalls(), 26);
    // Must show, front row: the forked sling with a grey stone, the level bow with its string and a
    // nocked arrow, and the gun, each above a hand; middle: a gold coin, a crate with its cross, the
    // blue bullet pickup with its gold bands, the blue level-end block with its gold top; back: the
    // green gate's post and bar, the red gate with its minus badge and light stripes on the bar and a
    // brick in it, a knight-blue stickman, the calendar (a white page with a red header on its wooden
    // board and legs) and, cut by the right edge, the violet portal ring round its swirl.
    ExpectGolden(picture, "shipped_models");
}

TEST_F(OffscreenRenderTest, HitFeedbackMatchesTheGolden) {
    scene.AddCamera({0, 3, -7}, {0, 1, 2});
    MeshRenderer* target = scene.AddMesh(MeshKind::Box, Color::FromHex(0xC8553DFF), {0, 1, 2}, {2, 2, 1});
    scene.AddMesh(MeshKind::Plane, Color::FromHex(0xD9C6A1FF), {0, 0, 5}, {14, 1, 14});
    scene.engine.Tick(1.0f / 60);
    HitFeedback::Show(scene.engine, target->Object(), 25, Color::FromHex(0xC8553DFF));
    HitFeedback::EdgeFlash(scene.engine, Color::FromHex(0x2FC46BFF));
    for (int i = 0; i < 4; ++i) scene.engine.Tick(1.0f / 60);
    // Must show: the brick-red block flashed light, "-25" in a big deep-red label rising clear
    // above it, a small spray of red particles on its face, and a green glow over the screen's edges.
    ExpectGolden(Draw(), "hit_feedback");
}

TEST_F(OffscreenRenderTest, PressedButtonDrawsDarker) {
    scene.AddCamera({0, 0, -5}, {0, 0, 0}, Color::Black());
    SceneObject* canvas = AddCanvas();
    SceneObject* button = AddRect(canvas, {0.5f, 0.5f}, {800, 400}, {0, 0});
    button->AddComponent<Image>();
    button->AddComponent<Button>();
    scene.engine.Tick(1.0f / 60);
    const Rgb normal = At(Draw(), kWidth / 2, kHeight / 2);
    EXPECT_EQ(normal.r, 255);
    Input::Of(scene.engine).PushEvent(PointerEvent::Press({kWidth / 2.0f, kHeight / 2.0f}));
    scene.engine.Tick(1.0f / 60);
    const Rgb pressed = At(Draw(), kWidth / 2, kHeight / 2);
    EXPECT_NEAR(pressed.r, 0.78 * 255, 2);
}

TEST_F(OffscreenRenderTest, ScreenshotSurvivesThePngRoundTrip) {
    scene.AddCamera({0, 0, -5}, {0, 0, 0}, Color::FromHex(0x336699FF));
    scene.AddMesh(MeshKind::Sphere, Color::Red(), {0, 0, 0}, {2, 2, 2});
    scene.engine.Tick(1.0f / 60);
    const ScreenshotWriter::Picture picture = Draw();
    Log log;
    const std::string path = std::string(EPOCH_GOLDEN_OUTPUT_DIR) + "/roundtrip.png";
    ASSERT_TRUE(ScreenshotWriter::WritePng(picture, path, log));
    ScreenshotWriter::Picture loaded;
    ASSERT_TRUE(test::GoldenImage::Load(path, loaded));
    EXPECT_EQ(loaded.width, kWidth);
    EXPECT_EQ(loaded.height, kHeight);
    EXPECT_EQ(loaded.rgb, picture.rgb);
    // The top row of the file is the top of the screen: the sky, not the sphere.
    ExpectNear(At(loaded, kWidth / 2, 0), Color::FromHex(0x336699FF), 2, "top row");
    EXPECT_GT(At(loaded, kWidth / 2, kHeight / 2).r, 100);
}

}  // namespace
}  // namespace epoch

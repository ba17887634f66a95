/*
 * Drives the combat feedback effects in a real engine and checks that each one shows up, fades and
 * leaves the scene as it was. The fixture loads a scene with one box target and steps a frame, so
 * every test starts with a live target and its renderer. A test triggers an effect through
 * HitFeedback's static calls, steps frames of 1/60 s, and reads the outcome from what was drawn:
 * number labels, particle effects, the renderer's material, the active post-process volume or the
 * live camera.
 */
#include <gtest/gtest.h>

#include "feedback/HitFeedback.h"
#include "platform/camera/CameraSystem.h"
#include "platform/camera/PostProcessVolume.h"
#include "platform/camera/VirtualCamera.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleEffect.h"
#include "platform/render/RenderWorld.h"
#include "platform/render/TextLabel3D.h"
#include "platform/scene/Engine.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/World.h"

namespace epoch {
namespace {

class HitFeedbackTest : public ::testing::Test {
protected:
    // The scene callback fills target and renderer, so neither may be used before the load and the
    // first step below. The material's emission starts black, which lets the tests put down any
    // red in it to a flash.
    HitFeedbackTest() {
        engine.Scenes().RegisterScene("S", [this](Engine& e) {
            target = e.GetWorld().CreateObject("Target");
            target->GetTransform().SetPosition({2, 0, 10});
            auto material = std::make_shared<Material>();
            material->emission = Color::Black();
            renderer = target->AddComponent<MeshRenderer>(Mesh::Primitive(MeshKind::Box), material);
        });
        engine.Scenes().LoadScene("S");
        engine.StepFrames(1, 1.0f / 60);
    }
    // Walks all kNumbers slots of the pool. A slot may hold no label, hence the null check, and a
    // label at rest stays in the pool inactive, so activity is counted rather than existence.
    int ActiveNumbers() {
        int active = 0;
        for (int i = 0; i < HitFeedback::kNumbers; ++i)
            if (TextLabel3D* label = HitFeedback::Of(engine).Number(i);
                label && label->Object().ActiveInHierarchy())
                ++active;
        return active;
    }
    Engine engine;
    SceneObject* target = nullptr;
    MeshRenderer* renderer = nullptr;
};

TEST_F(HitFeedbackTest, AHitFloatsItsNumberBurstsAndFlashesThenEverythingSettles) {
    HitFeedback::Show(engine, *target, 5, Color::Red());
    HitFeedback& feedback = HitFeedback::Of(engine);
    TextLabel3D* number = feedback.Number(0);
    ASSERT_NE(number, nullptr);
    // The amount is passed as a positive 5 and shown as a loss, with a minus sign and no decimals.
    EXPECT_EQ(number->text, "-5");
    EXPECT_TRUE(number->Object().ActiveInHierarchy());
    EXPECT_GT(number->GetTransform().Position().y, target->GetTransform().Position().y);
    EXPECT_GT(renderer->DrawnMaterial()->emission.r, 0.3f) << "the target flashes";
    // Read before any further step, so that the height three frames later has something to be
    // compared with.
    const float startY = number->GetTransform().Position().y;

    engine.StepFrames(3, 1.0f / 60);
    EXPECT_GT(number->GetTransform().Position().y, startY) << "the number rises";
    bool bursting = false;
    // The particle effects are children of the feedback's own object, not of the target, so the
    // search goes through that object.
    const SceneObject& pool = feedback.Object();
    for (int i = 0; i < pool.ChildCount(); ++i)
        if (const auto* effect = pool.Child(i)->GetComponent<ParticleEffect>())
            bursting = bursting || effect->IsPlaying();
    EXPECT_TRUE(bursting);
    // Six frames after the hit, 0.1 s, the flash must already be gone, while the number is given
    // until frame 66, about 1.1 s.
    engine.StepFrames(3, 1.0f / 60);
    EXPECT_EQ(renderer->DrawnMaterial()->emission, Color::Black()) << "the flash is short";

    engine.StepFrames(60, 1.0f / 60);
    EXPECT_EQ(ActiveNumbers(), 0);
}

// A flash lends the renderer a glowing copy of its asset and hands the asset back;
// a renderer tinted during the flash keeps its tint, only the glow goes; a renderer
// with a copy of its own glows in it. The asset itself never changes.
TEST_F(HitFeedbackTest, AFlashGivesTheLookBackAndKeepsATintMadeDuringIt) {
    // Kept so that the end of each case can compare pointers: the renderer must get back this very
    // asset, not an equal copy.
    const std::shared_ptr<const Material> asset = renderer->SharedMaterial();
    struct Case {
        const char* what;
        bool ownCopyBefore;
        bool tintDuring;
    };
    const Case cases[] = {
        {"a shared asset", false, false},
        {"a shared asset tinted during the flash", false, true},
        {"a copy of its own", true, false},
    };
    for (const Case& c : cases) {
        // Drops the copy that the previous case left on the renderer; otherwise
        // HasMaterialInstance would answer for the wrong case.
        renderer->SetMaterial(asset);
        // SetColor gives the renderer a material copy of its own, so here the flash starts on a
        // copy instead of the shared asset.
        if (c.ownCopyBefore) renderer->SetColor(Color::Blue());
        HitFeedback::Show(engine, *target, 1, Color::Red());
        EXPECT_GT(renderer->DrawnMaterial()->emission.r, 0.3f) << c.what << ": glows";
        if (c.tintDuring) renderer->SetColor(Color::Green());
        // 12 frames are 0.2 s, twice the time within which the first test expects a flash to end.
        engine.StepFrames(12, 1.0f / 60);
        EXPECT_EQ(renderer->DrawnMaterial()->emission, Color::Black()) << c.what << ": the glow is over";
        // A tint made during the flash wins, then one made before it, then the asset's colour. The
        // third case therefore expects blue, the first the asset's own colour.
        const Color expected = c.tintDuring ? Color::Green() : c.ownCopyBefore ? Color::Blue() : asset->color;
        EXPECT_EQ(renderer->DrawnMaterial()->color, expected) << c.what;
        EXPECT_EQ(renderer->HasMaterialInstance(), c.tintDuring || c.ownCopyBefore) << c.what;
        if (!c.tintDuring && !c.ownCopyBefore) {
            EXPECT_EQ(renderer->SharedMaterial(), asset) << c.what << ": the asset handed back";
        }
        EXPECT_EQ(asset->emission, Color::Black()) << c.what << ": the asset is untouched";
    }
}

TEST_F(HitFeedbackTest, QuickHitsReuseThePoolWithoutMakingObjects) {
    HitFeedback::Show(engine, *target, 1, Color::Blue());
    // Counted after a first hit, so that objects made on first use are already included and any
    // growth comes from the hits below.
    const std::size_t objects = engine.GetWorld().ObjectCount();
    // One hit a frame and twice as many hits as labels: the pool has to hand out labels that are
    // still showing. Afterwards all kNumbers are active and the world has gained no object.
    for (int i = 0; i < HitFeedback::kNumbers * 2; ++i) {
        HitFeedback::Show(engine, *target, static_cast<float>(i), Color::Blue());
        engine.StepFrames(1, 1.0f / 60);
    }
    EXPECT_EQ(engine.GetWorld().ObjectCount(), objects);
    EXPECT_EQ(ActiveNumbers(), HitFeedback::kNumbers);
    // Many flashes on one target end with its own emission back.
    engine.StepFrames(60, 1.0f / 60);
    EXPECT_EQ(renderer->DrawnMaterial()->emission, Color::Black());
}

TEST_F(HitFeedbackTest, BreakSparkleAndEvolveBurstWhereTheyAreAsked) {
    HitFeedback::Break(engine, *target, Color::Red());
    HitFeedback::Sparkle(engine, *target, Color::Yellow());
    HitFeedback::Evolve(engine, *target);
    engine.StepFrames(1, 1.0f / 60);
    const SceneObject& pool = HitFeedback::Of(engine).Object();
    int bursting = 0;
    for (int i = 0; i < pool.ChildCount(); ++i)
        if (const auto* effect = pool.Child(i)->GetComponent<ParticleEffect>();
            effect && effect->IsPlaying()) {
            ++bursting;
            // Pooled effects keep existing between uses, so this checks that each one was moved to
            // the target for its burst.
            EXPECT_LT(Vec3::Distance(effect->GetTransform().Position(), target->GetTransform().Position()),
                      1.0f);
        }
    EXPECT_EQ(bursting, 4) << "a break, a sparkle and the evolve's two";
    EXPECT_EQ(ActiveNumbers(), 0) << "no number without a hit";
}

TEST_F(HitFeedbackTest, EdgeFlashTintsTheScreenEdgeAndFades) {
    HitFeedback::EdgeFlash(engine, Color::Green());
    engine.StepFrames(1, 1.0f / 60);
    const PostProcessVolume* volume = RenderWorld::Of(engine).ActiveVolume();
    ASSERT_NE(volume, nullptr);
    EXPECT_EQ(volume->vignette.color, Color::Green());
    EXPECT_GT(volume->vignette.EffectiveIntensity(), 0.3f);
    engine.StepFrames(30, 1.0f / 60);
    // After half a second the volume must have stopped being active altogether; one left active at
    // zero intensity would still be returned here.
    EXPECT_EQ(RenderWorld::Of(engine).ActiveVolume(), nullptr);
}

TEST_F(HitFeedbackTest, ShakeMovesTheLiveViewAndPutsItBack) {
    SceneObject* rig = engine.GetWorld().CreateObject("View");
    auto* view = rig->AddComponent<VirtualCamera>(0);
    view->followOffset = {0, 7, -9};
    view->lookAtOffset = {0, 0, 14};
    // The shake acts on the live camera, so the view needs a frame to become live first. Its
    // offsets are set before that and are the resting values the shake must return to.
    engine.StepFrames(1, 1.0f / 60);
    ASSERT_EQ(CameraSystem::Of(engine).LiveCamera(), view);
    HitFeedback::Shake(engine, 1.0f);
    engine.StepFrames(2, 1.0f / 60);
    EXPECT_NE(view->followOffset, (Vec3{0, 7, -9}));
    engine.StepFrames(30, 1.0f / 60);
    EXPECT_EQ(view->followOffset, (Vec3{0, 7, -9}));
    EXPECT_EQ(view->lookAtOffset, (Vec3{0, 0, 14}));
}

}  // namespace
}  // namespace epoch

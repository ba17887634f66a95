/*
 * Checks gates that stand behind a breakable layer: each hit takes a step off the layer, the last
 * step unlocks the gate at once or after a delay that depends on the kind, and from then on it
 * behaves as a plain gate. A recording component notes the gate events in order, and a fake
 * projectile shows whether a shot was moved or ended. The delayed steps, unlocks and tweens need
 * game time, so the frame counts in these tests are part of what they check.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/anim/Animator.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/Material.h"
#include "platform/ui/Image.h"
#include "tests/track/GateFixture.h"
#include "track/LayerGateBulletController.h"
#include "track/LayerGateProjectile.h"

namespace epoch::test {
namespace {

using LayerType = LayerGateController::LayerType;

// A projectile as a layer gate sees it: it can be ended.
class FakeProjectile : public Component, public LayerGateProjectile {
public:
    EPOCH_COMPONENT(FakeProjectile)
    int ended = 0;
    // Counts the calls, so a test can tell one ending from two. The object is hidden rather than
    // destroyed, which keeps the pointer valid for reading the count afterwards.
    void DestroyThrowable() override {
        ++ended;
        Object().SetActive(false);
    }
};

// Records the gate events in order, as "step 2", "unlock", "hit 5 7".
class EventLog : public Component {
public:
    EPOCH_COMPONENT(EventLog)
    std::vector<std::string> lines;
    void Step(GateController*, float left) {
        // The cast drops fractions; the step counts used here are whole numbers.
        lines.push_back("step " + std::to_string(static_cast<int>(left)));
    }
    void Unlock(GateController*) { lines.push_back("unlock"); }
    void Hit(GateController*, float before, float after) {
        lines.push_back("hit " + std::to_string(static_cast<int>(before)) + " " +
                        std::to_string(static_cast<int>(after)));
    }
};

class LayerGateTest : public GateFixture {
protected:
    void SetUp() override {
        // The base goes first, because it creates the world that the event log is added to. The
        // log subscribes before a test builds its gate, so no early event is missed.
        GateFixture::SetUp();
        events = world().CreateObject("Events")->AddComponent<EventLog>();
        GateEvents& e = GateController::Events(engine);
        e.OnLayerStep.Subscribe(events, &EventLog::Step);
        e.OnGateUnlocked.Subscribe(events, &EventLog::Unlock);
        e.OnGateHit.Subscribe(events, &EventLog::Hit);
    }

    FakeProjectile* Projectile() {
        SceneObject* object = world().CreateObject("Projectile");
        // A known starting point lets a test see whether the gate moved the projectile.
        object->GetTransform().SetPosition({0, 1.5f, -2});
        return object->AddComponent<FakeProjectile>();
    }
    // Reads the handle anew on each call; the result is null if the gate has no current layer.
    static SceneObject* Layer(LayerGateController* gate) { return gate->currentLayerGate.Get(); }

    EventLog* events = nullptr;
};

struct KindCase {
    LayerType kind;
    float steps;
    // What counts as a piece depends on the kind: planks, drum slots, crack stages or bricks. The
    // rubber cases pass 0.
    int pieces;
    float unlockDelay;  // after the last hit
};

class LayerKind : public LayerGateTest, public ::testing::WithParamInterface<KindCase> {};

TEST_P(LayerKind, BreaksStepByStepThenUnlocksAndActsAsAPlainGate) {
    const KindCase& c = GetParam();
    LayerGateController* gate = LayerGate(c.kind, c.steps, c.pieces, 10);
    EXPECT_TRUE(gate->isLayerGate);
    EXPECT_FALSE(gate->IsUnlocked());
    EXPECT_FALSE(Shows(gate->PositiveModel));
    EXPECT_FALSE(Shows(gate->NegativeModel));
    ASSERT_NE(Layer(gate), nullptr);
    EXPECT_TRUE(Layer(gate)->ActiveSelf());
    EXPECT_EQ(Text(*gate), "+10\nPower") << "the label shows the amount while locked";

    for (int hit = 0; hit < static_cast<int>(c.steps); ++hit) {
        gate->TakeDamage(50, nullptr);  // damage does not count while the layer stands
        // Longer than the 0.2 s after which a drum counts its step, so each hit is recorded before
        // the next one lands.
        Wait(0.25f);
    }
    EXPECT_FLOAT_EQ(gate->GetBuffAmount(), 10);
    // The loop has already waited 0.25 s since the last hit. Glass, at 0.5 s, needs 0.25 s more,
    // and one spare frame of 0.05 s is added; wood gets just the spare frame.
    Wait(std::max(0.0f, c.unlockDelay - 0.25f) + 0.05f);
    EXPECT_TRUE(gate->IsUnlocked());
    EXPECT_FALSE(Layer(gate)->ActiveSelf());
    EXPECT_TRUE(Shows(gate->PositiveModel));

    std::vector<std::string> expected;
    for (int left = static_cast<int>(c.steps) - 1; left >= 0; --left)
        expected.push_back("step " + std::to_string(left));
    expected.push_back("unlock");
    // For three steps this is step 2, step 1, step 0, unlock. The list holds no "hit" entry, so a
    // hit on a standing layer must not raise the plain hit event.
    EXPECT_EQ(events->lines, expected);

    FakeProjectile* shot = Projectile();
    // With the layer gone the damage counts again, 10 + 3 = 13, and the projectile is ended once.
    gate->TakeDamage(3, &shot->Object());
    EXPECT_EQ(shot->ended, 1);
    EXPECT_EQ(Text(*gate), "+13\nPower");
    gate->DeactivateGate(true);
    EXPECT_TRUE(gate->IsDeactivated());
}

INSTANTIATE_TEST_SUITE_P(EveryKind, LayerKind,
                         ::testing::Values(KindCase{LayerType::woodLayer, 2, 4, 0},
                                           KindCase{LayerType::bulletLayer, 3, 3, 0.2f},
                                           KindCase{LayerType::multipleBulletLayer, 3, 6, 0.2f},
                                           KindCase{LayerType::rubberLayer, 4, 0, 0.35f},
                                           KindCase{LayerType::glassLayer, 3, 3, 0.5f},
                                           KindCase{LayerType::brickLayer, 4, 12, 0.2f}),
                         [](const auto& param) {
                             // GoogleTest builds the case names from this, so the type names have
                             // to be unique and made of letters, digits or underscores.
                             return std::string(LayerGateController::LayerTypeName(param.param.kind));
                         });

struct UnlockCase {
    LayerType kind;
    float delay;
};

class UnlockDelay : public LayerGateTest, public ::testing::WithParamInterface<UnlockCase> {};

TEST_P(UnlockDelay, TheLastStepUnlocksOnlyAfterItsDelay) {
    LayerGateController* gate = LayerGate(GetParam().kind, 1, 3);
    gate->TakeDamage(1, nullptr);
    // One frame is 0.05 s, well short of the shortest delay listed, 0.2 s.
    Step(1);
    EXPECT_FALSE(gate->IsUnlocked());
    // Together with the frame above this waits the delay plus 0.05 s, so the unlock may not come
    // more than a frame late.
    Wait(GetParam().delay);
    EXPECT_TRUE(gate->IsUnlocked());
}

// Wood is absent because it unlocks within the hit itself.
INSTANTIATE_TEST_SUITE_P(Delayed, UnlockDelay,
                         ::testing::Values(UnlockCase{LayerType::bulletLayer, 0.2f},
                                           UnlockCase{LayerType::rubberLayer, 0.35f},
                                           UnlockCase{LayerType::glassLayer, 0.5f},
                                           UnlockCase{LayerType::brickLayer, 0.2f}));

TEST_F(LayerGateTest, WoodKnocksOutPlanksFirstChildFirstInShareOfTheHits) {
    // Ten planks over four hits are 2.5 per hit, taken as 2, 3, 2, 3, so the totals are 2, 5, 7
    // and 10. With three planks and six hits the share is below one; each hit then takes one plank
    // until none is left, and the remaining hits still count as steps.
    const struct {
        int planks;
        float steps;
        std::vector<int> perHit;
    } cases[] = {{4, 2, {2, 2}}, {10, 4, {2, 3, 2, 3}}, {3, 6, {1, 1, 1, 0, 0, 0}}};
    for (const auto& c : cases) {
        LayerGateController* gate = LayerGate(LayerType::woodLayer, c.steps, c.planks);
        SceneObject* layer = Layer(gate);
        int left = c.planks;
        for (std::size_t hit = 0; hit < c.perHit.size(); ++hit) {
            // Fetched before the hit, because the hit moves the plank out of the layer. The layer
            // may already be empty, as in the last three hits of the third case.
            SceneObject* first = layer->ChildCount() ? layer->FirstChild() : nullptr;
            gate->TakeDamage(1, nullptr);
            left -= c.perHit[hit];
            EXPECT_EQ(layer->ChildCount(), left) << c.planks << " planks, hit " << hit;
            if (first && c.perHit[hit] > 0) {
                // Loose planks move from the layer to the gate object. The layer is switched off
                // at the unlock, and planks still under it would vanish with it.
                EXPECT_EQ(first->Parent(), &gate->Object()) << "the first plank goes first";
                EXPECT_TRUE(first->GetComponent<Collider>()->Enabled());
                // A kinematic body ignores forces, so this has to be off before a plank can fly.
                EXPECT_FALSE(first->GetComponent<Rigidbody>()->IsKinematic());
            }
        }
        EXPECT_TRUE(gate->IsUnlocked()) << "wood unlocks at once";
    }
}

TEST_F(LayerGateTest, LoosePlanksFlyBackAndVanishAfterASecond) {
    LayerGateController* gate = LayerGate(LayerType::woodLayer, 2, 2);
    SceneObject* plank = Layer(gate)->FirstChild();
    const Vec3 start = plank->GetTransform().Position();
    const Vec3 size = plank->GetTransform().LocalScale();
    gate->TakeDamage(1, nullptr);
    Step(4);
    EXPECT_LT(plank->GetTransform().Position().z, start.z) << "pushed back toward the player";
    // The plank keeps its full size 0.2 s after the hit; the shrinking must not begin while it is
    // still flying off.
    EXPECT_FLOAT_EQ(plank->GetTransform().LocalScale().x, size.x);
    Wait(1.0f);
    // 1.2 s after the hit the scale is 0.001 rather than zero.
    EXPECT_NEAR(plank->GetTransform().LocalScale().x, 0.001f, 1e-4);
    EXPECT_TRUE(ObjectHandle(plank)) << "planks shrink, they are not destroyed";
}

TEST_F(LayerGateTest, GlassShowsEachCrackStageThenShattersLeavingOneShard) {
    for (const int stages : {3, 2}) {
        LayerGateController* gate = LayerGate(LayerType::glassLayer, 3, stages);
        ASSERT_EQ(gate->glassGateCrackMaterials.size(), static_cast<std::size_t>(stages));
        SceneObject* pane = gate->glassGateObject.Get();
        // The overlay that carries the crack materials is the first child of the pane's parent, so
        // the order of children in the template matters here.
        SceneObject* overlay = pane->Parent()->Child(0);
        EXPECT_FALSE(overlay->ActiveSelf());
        // The row is 3 - stages: the first for three crack stages, the second for two. With two
        // stages and three hits, the last hit has no material of its own and keeps index 1.
        const int expected[2][3] = {{0, 1, 2}, {0, 1, 1}};
        for (int hit = 0; hit < 3; ++hit) {
            gate->TakeDamage(1, nullptr);
            EXPECT_TRUE(overlay->ActiveSelf());
            EXPECT_EQ(overlay->GetComponent<MeshRenderer>()->SharedMaterial(),
                      gate->glassGateCrackMaterials[static_cast<std::size_t>(expected[3 - stages][hit])])
                << stages << " stages, hit " << hit;
        }
        // At the last hit the pane's renderer is switched off rather than its object, because the
        // shards are children of the pane and would be hidden with it.
        EXPECT_FALSE(pane->GetComponent<MeshRenderer>()->Enabled());
        SceneObject* shards = pane->Child(0);
        EXPECT_TRUE(shards->ActiveSelf());
        EXPECT_EQ(shards->ChildCount(), 1) << "the last shard stays in place";
        // 0.45 s and then 0.1 s more bracket the 0.5 s delay of glass.
        Wait(0.45f);
        EXPECT_FALSE(gate->IsUnlocked());
        Wait(0.1f);
        EXPECT_TRUE(gate->IsUnlocked());
    }
}

TEST_F(LayerGateTest, RubberStretchesInQuartersAndSnapsAtTheLastStep) {
    LayerGateController* gate = LayerGate(LayerType::rubberLayer, 4, 0);
    MeshRenderer* band = gate->rubberGateGradientObject.Get();
    ASSERT_NE(band, nullptr);
    SceneObject* layer = Layer(gate);
    SceneObject& label = gate->GateText->Object();
    const float textScale = gate->gateTextScale;
    // The label is drawn 0.1 smaller while the rubber stands; the loop below expects it back at
    // textScale from the first hit on.
    EXPECT_NEAR(label.GetTransform().LocalScale().x, textScale - 0.1f, 1e-5);
    EXPECT_FALSE(Shows(gate->layerModel));
    EXPECT_FALSE(gate->GradientMeshRenderer->Enabled());

    // The weight left is 100 times the share of steps left: after one hit of four, 100 * 3 / 4 =
    // 75.
    const float weights[] = {75, 50, 25, 0};
    for (int hit = 0; hit < 4; ++hit) {
        gate->TakeDamage(1, nullptr);
        Step(1);
        const float midway = band->BlendShapeWeight(0);
        EXPECT_GT(midway, weights[hit]) << "it takes 0.15 s";
        // Four frames, 0.2 s, have now passed since the hit, so the 0.15 s stretch is over.
        Step(3);
        EXPECT_NEAR(band->BlendShapeWeight(0), weights[hit], 1e-3) << hit;
        // `band` holds the renderer of the gradient object; the rubber band itself is the layer's
        // first child, and the two must keep the same weight or they would come apart.
        EXPECT_NEAR(layer->Child(0)->GetComponent<MeshRenderer>()->BlendShapeWeight(0), weights[hit], 1e-3)
            << "the band follows its gradient";
        EXPECT_NEAR(label.GetTransform().LocalScale().x, textScale, 1e-5);
    }
    // The band snapped when the fourth stretch completed.
    EXPECT_FALSE(layer->Child(3)->ActiveSelf());
    EXPECT_TRUE(layer->Child(2)->ActiveSelf());
    EXPECT_TRUE(layer->GetComponent<Animator>()->Enabled());
    EXPECT_FALSE(gate->IsUnlocked());
    // The loop already ran 0.2 s past the last hit, so 0.15 s more reaches the 0.35 s delay of
    // rubber.
    Wait(0.15f);
    EXPECT_TRUE(gate->IsUnlocked());
    EXPECT_TRUE(Shows(gate->layerModel));
    EXPECT_TRUE(gate->GradientMeshRenderer->Enabled());
}

TEST_F(LayerGateTest, BulletDrumLodgesEachShotNarrowsTheDoorsAndTurns) {
    LayerGateController* gate = LayerGate(LayerType::bulletLayer, 3, 3);
    SceneObject* layer = Layer(gate);
    SceneObject* drum = layer->Child(0);
    SceneObject* slots = drum->Child(0);
    SceneObject* door = layer->Child(1)->Child(0);
    // The width is the share of steps left: 1 - 1/3, 1 - 2/3, then 0.
    const float doorWidths[] = {2.0f / 3, 1.0f / 3, 0};
    for (int hit = 0; hit < 3; ++hit) {
        FakeProjectile* shot = Projectile();
        // Read before the hit, because the drum turns with each hit and its slots turn with it.
        // The projectile is expected where the slot was at the moment of the hit.
        const Vec3 lodged = slots->Child(hit)->GetTransform().Position();
        gate->TakeDamage(1, &shot->Object());
        // The slot is claimed within the hit, before its bullet shows, so that a shot following
        // closely goes to the next slot.
        EXPECT_TRUE(slots->Child(hit)->GetComponent<LayerGateBulletController>()->isActivated);
        EXPECT_FALSE(slots->Child(hit)->ActiveSelf()) << "the bullet shows 0.05 s later";
        EXPECT_EQ(shot->ended, 0) << "the drum keeps the projectile";
        Step(2);  // 0.1 s
        EXPECT_TRUE(slots->Child(hit)->ActiveSelf());
        EXPECT_EQ(shot->ended, 1) << "ended when it reached its slot";
        EXPECT_NEAR((shot->GetTransform().Position() - lodged).Length(), 0, 1e-3);
        EXPECT_NEAR(door->GetTransform().LocalScale().x, doorWidths[hit], 1e-4);
        // Each hit turns the drum by -10 degrees, which Euler angles between 0 and 360 give as
        // 350, 340 and 330.
        EXPECT_NEAR(drum->GetTransform().LocalRotation().EulerAngles().z,
                    std::fmod(360.0f - 10.0f * static_cast<float>(hit + 1), 360.0f), 1e-2);
        Step(2);  // the step counts 0.2 s after the hit
    }
    EXPECT_TRUE(gate->IsUnlocked());
}

TEST_F(LayerGateTest, AShotAtAFullDrumBeforeTheUnlockFliesOn) {
    LayerGateController* gate = LayerGate(LayerType::bulletLayer, 2, 2);
    gate->TakeDamage(1, &Projectile()->Object());
    gate->TakeDamage(1, &Projectile()->Object());
    // Both slots are taken and no frame has run, so this third shot meets a standing layer with no
    // place left for it.
    FakeProjectile* late = Projectile();
    const Vec3 before = late->GetTransform().Position();
    gate->TakeDamage(1, &late->Object());  // within 0.2 s: the layer still stands
    Wait(0.3f);
    EXPECT_EQ(late->ended, 0);
    EXPECT_EQ(late->GetTransform().Position(), before);
    // The third hit still counts as a step, 2 - 3 = -1, although it found no slot. Code that reads
    // the count has to allow for values below zero.
    EXPECT_FLOAT_EQ(gate->currentStepCount, -1);
    EXPECT_TRUE(gate->IsUnlocked());
}

TEST_F(LayerGateTest, BricksFallLastFirstAndAWallOfOneLosesNoMore) {
    LayerGateController* gate = LayerGate(LayerType::brickLayer, 4, 12);
    SceneObject* layer = Layer(gate);
    SceneObject* last = layer->LastChild();
    gate->TakeDamage(1, nullptr);
    // Twelve bricks over four steps are three per hit, leaving nine.
    EXPECT_EQ(layer->ChildCount(), 9);
    EXPECT_EQ(last->Parent(), &gate->Object());

    LayerGateController* thin = LayerGate(LayerType::brickLayer, 4, 2);
    thin->TakeDamage(1, nullptr);
    thin->TakeDamage(1, nullptr);
    // Two bricks for four steps: one falls, then the last one stays although hits go on.
    EXPECT_EQ(Layer(thin)->ChildCount(), 1);
}

TEST_F(LayerGateTest, StandingLayersEndTheProjectileExceptTheDrums) {
    for (const LayerType kind :
         {LayerType::woodLayer, LayerType::rubberLayer, LayerType::glassLayer, LayerType::brickLayer}) {
        // Three steps, so the layer still stands after the single hit and the ending comes from
        // the layer, not from the open gate.
        LayerGateController* gate = LayerGate(kind, 3, 3);
        FakeProjectile* shot = Projectile();
        gate->TakeDamage(1, &shot->Object());
        EXPECT_EQ(shot->ended, 1) << LayerGateController::LayerTypeName(kind);
    }
    // A projectile without the projectile interface is put away all the same.
    LayerGateController* gate = LayerGate(LayerType::woodLayer, 3, 3);
    SceneObject* plain = world().CreateObject("Plain");
    // The object has no component with DestroyThrowable, so the gate has to hide the object
    // itself.
    gate->TakeDamage(1, plain);
    EXPECT_FALSE(plain->ActiveSelf());
}

TEST_F(LayerGateTest, TheSliderFillsWithTheBrokenShareAndHidesWhenFull) {
    LayerGateController* gate = LayerGate(LayerType::woodLayer, 4, 4);
    Image* bar = gate->slider.Get();
    ASSERT_NE(bar, nullptr);
    EXPECT_TRUE(gate->sliderParent->ActiveSelf());
    gate->TakeDamage(1, nullptr);
    Step(2);
    EXPECT_GT(bar->FillAmount(), 0);
    // Two frames after the hit the bar is still on its way to 1/4; it is filled by a tween, not
    // set at once.
    EXPECT_LT(bar->FillAmount(), 0.25f);
    Step(3);
    EXPECT_NEAR(bar->FillAmount(), 0.25f, 1e-4);
    for (int i = 0; i < 3; ++i) gate->TakeDamage(1, nullptr);
    // The wood is broken by now, but the slider stays until the bar has visibly filled.
    EXPECT_TRUE(gate->sliderParent->ActiveSelf());
    Wait(0.3f);
    EXPECT_FLOAT_EQ(bar->FillAmount(), 1);
    EXPECT_FALSE(gate->sliderParent->ActiveSelf());
}

TEST_F(LayerGateTest, ALockedGateRefusesToBeTaken) {
    LayerGateController* gate = LayerGate(LayerType::brickLayer, 2, 4);
    gate->DeactivateGate(true);
    EXPECT_FALSE(gate->IsDeactivated());
    EXPECT_TRUE(log.Contains("gate layer is active so gate could not be collected "));
    EXPECT_TRUE(haptics->Pulses().empty());
    // Longer than the 0.4 s in which a taken gate is destroyed, so finding the object afterwards
    // shows that no flattening began.
    Wait(1);
    EXPECT_TRUE(ObjectHandle(&gate->Object()));
}

TEST_F(LayerGateTest, AGateWithoutStepsIsLoggedAndStandsOpen) {
    LayerGateController* gate = LayerGate(LayerType::woodLayer, 0, 3);
    EXPECT_TRUE(log.ContainsError("has no layer steps"));
    EXPECT_TRUE(gate->IsUnlocked());
    EXPECT_FLOAT_EQ(gate->hitAmount, 0);
    // With no steps to break, the first hit already reaches the amount: 10 + 2 = 12.
    gate->TakeDamage(2, nullptr);
    EXPECT_EQ(Text(*gate), "+12\nPower");
}

TEST_F(LayerGateTest, PendingStepsDieSilentlyWithTheGateAndTheScene) {
    LayerGateController* glass = LayerGate(LayerType::glassLayer, 1, 2);
    LayerGateController* bricks = LayerGate(LayerType::brickLayer, 1, 3);
    LayerGateController* drum = LayerGate(LayerType::bulletLayer, 1, 1);
    LayerGateController* rubber = LayerGate(LayerType::rubberLayer, 1, 0);
    FakeProjectile* shot = Projectile();
    // One hit on each single-step layer starts its delayed work: the glass, brick, drum and rubber
    // unlocks, and the shot's way to its slot.
    glass->TakeDamage(1, nullptr);
    bricks->TakeDamage(1, nullptr);
    drum->TakeDamage(1, &shot->Object());
    rubber->TakeDamage(1, nullptr);
    // Three gates are destroyed directly, while the rubber gate is left for the scene change, so
    // both ways of losing a gate are covered.
    world().Destroy(&glass->Object());
    world().Destroy(&bricks->Object());
    world().Destroy(&drum->Object());
    Step(1);
    engine.Scenes().LoadScene("T");
    // Longer than the delays involved, so a callback that outlived its gate would have run by now
    // and could show up as an error.
    Wait(2);
    EXPECT_EQ(log.CountErrors(), 0u);
    EXPECT_EQ(engine.Tweens().CountActive(), 0u);
}

TEST_F(LayerGateTest, AGateTakenWhileItsUnlockIsPendingStaysTaken) {
    LayerGateController* gate = LayerGate(LayerType::glassLayer, 1, 2);
    ObjectHandle object(&gate->Object());
    gate->TakeDamage(1, nullptr);
    // The last step is broken but the unlock is still 0.5 s away, and the take is accepted in
    // between.
    gate->DeactivateGate(false);  // its group took it
    ASSERT_TRUE(gate->IsDeactivated());
    // At 0.3 s the gate has not yet reached its destruction at 0.4 s, so the pointer may still be
    // read on the next line.
    Wait(0.3f);
    EXPECT_TRUE(gate->IsDeactivated());
    // This reaches 0.5 s, when the unlock would have been due. The pending unlock must not have
    // stopped the flattening.
    Wait(0.2f);
    EXPECT_FALSE(object) << "flattened and destroyed as usual";
}

}  // namespace
}  // namespace epoch::test

/*
 * Checks plain gates and gate groups: the label and models by sign, how hits and timed increases
 * change the amount, how a gate is taken, and how the amount grows with the level. Most tests
 * build a gate through the fixture, call the controller directly and step frames where a tween or
 * a destruction needs time. Gates are destroyed during those steps, so tests keep object handles
 * for what they check afterwards. The growth test uses the game fixture instead, because it needs
 * the player's level.
 */
#include <gtest/gtest.h>

#include "platform/physics/BoxCollider.h"
#include "platform/render/Material.h"
#include "platform/render/ParticleEffect.h"
#include "platform/tween/Tweens.h"
#include "tests/core/GameFixture.h"
#include "tests/track/GateFixture.h"
#include "track/DoubleGateManager.h"

namespace epoch::test {
namespace {

class GateTest : public GateFixture {};

TEST_F(GateTest, StatisticNamesGetASpaceBeforeEachInnerCapital) {
    EXPECT_EQ(GateController::ParseGateBuffName(GateBuffType::Power), "Power");
    EXPECT_EQ(GateController::ParseGateBuffName(GateBuffType::Range), "Range");
    EXPECT_EQ(GateController::ParseGateBuffName(GateBuffType::FireRate), "Fire Rate");
}

struct LabelCase {
    GateBuffType type;
    float amount;
    // Given per case because the 1500 case needs a limit above the 100 that the others use.
    float maxValue;
    const char* label;
    bool positive;
};

class GateLabel : public GateFixture, public ::testing::WithParamInterface<LabelCase> {};

TEST_P(GateLabel, ShowsTheSignedAmountOverTheStatisticAndTheModelOfItsSign) {
    const LabelCase& c = GetParam();
    NormalGateController* gate = Gate(c.type, c.amount, c.maxValue);
    EXPECT_EQ(Text(*gate), c.label);
    EXPECT_EQ(Shows(gate->PositiveModel), c.positive);
    EXPECT_EQ(Shows(gate->NegativeModel), !c.positive);
    // The same sign picks both the gradient panel and the model's material, so a gate with a mixed
    // look fails here.
    const auto& panel = c.positive ? gate->GatePositiveGradientMaterial : gate->GateNegativeGradientMaterial;
    EXPECT_EQ(gate->GradientMeshRenderer->SharedMaterial(), panel);
    const ObjectHandle& shown = c.positive ? gate->PositiveModel : gate->NegativeModel;
    EXPECT_EQ(shown->GetComponent<MeshRenderer>()->SharedMaterial(),
              c.positive ? gate->GatePositiveMaterial : gate->GateNegativeMaterial);
    // Without this check the panel comparison above would also pass if both signs shared one
    // material.
    EXPECT_NE(gate->GatePositiveGradientMaterial, gate->GateNegativeGradientMaterial);
}

// Zero counts as positive and is written "+0", a fraction keeps its decimal, and 1500 is shortened
// to "1.5K".
INSTANTIATE_TEST_SUITE_P(PerStatisticAndSign, GateLabel,
                         ::testing::Values(LabelCase{GateBuffType::Power, 5, 100, "+5\nPower", true},
                                           LabelCase{GateBuffType::Power, -5, 100, "-5\nPower", false},
                                           LabelCase{GateBuffType::Range, 0, 100, "+0\nRange", true},
                                           LabelCase{GateBuffType::Range, -2.5f, 100, "-2.5\nRange", false},
                                           LabelCase{GateBuffType::FireRate, -3, 100, "-3\nFire Rate", false},
                                           LabelCase{GateBuffType::FireRate, 1500, 5000, "+1.5K\nFire Rate",
                                                     true}));

TEST_F(GateTest, HitsRaiseANegativeGateAndSwitchItsModelAtZero) {
    NormalGateController* gate = Gate(GateBuffType::Power, -5);
    const char* labels[] = {"-3\nPower", "-1\nPower", "+1\nPower"};
    for (int i = 0; i < 3; ++i) {
        // From -5, hits of 2 give -3, -1 and +1. No frame is stepped between them, so the label
        // and the model have to change within the call.
        gate->TakeDamage(2, nullptr);
        EXPECT_EQ(Text(*gate), labels[i]);
        EXPECT_EQ(Shows(gate->PositiveModel), i == 2) << i;
    }
    // Here -2 + 2 lands exactly on zero, which already belongs to the positive side.
    NormalGateController* zero = Gate(GateBuffType::Power, -2);
    zero->TakeDamage(2, nullptr);
    EXPECT_EQ(Text(*zero), "+0\nPower");
    EXPECT_TRUE(Shows(zero->PositiveModel));
}

TEST_F(GateTest, HitsStopAtMaxValueButPushesHaveNoLowerBound) {
    NormalGateController* gate = Gate(GateBuffType::Range, 99);
    // 99 + 5 would be 104 and is cut to the limit of 100; the second hit then adds nothing.
    gate->TakeDamage(5, nullptr);
    EXPECT_EQ(Text(*gate), "+100\nRange");
    gate->TakeDamage(5, nullptr);
    EXPECT_FLOAT_EQ(gate->GetBuffAmount(), 100);

    NormalGateController* pushed = Gate(GateBuffType::Range, 5);
    // Negative damage is a push: 5 - 10 - 10 gives -15, with no floor at zero.
    pushed->TakeDamage(-10, nullptr);
    pushed->TakeDamage(-10, nullptr);
    EXPECT_EQ(Text(*pushed), "-15\nRange");
}

TEST_F(GateTest, AHitBouncesTheGateFromItsRestScaleInTwoTenths) {
    NormalGateController* gate = Gate(GateBuffType::Power, 1);
    gate->GetTransform().SetLocalScale({1.5f, 1.5f, 1.5f});  // mid-bounce from an earlier hit
    gate->startScale = {1, 1, 1};
    gate->TakeDamage(1, nullptr);
    // The scale returns to startScale within the call, before a frame runs. If each bounce started
    // from the current scale, quick hits would make the gate grow.
    EXPECT_FLOAT_EQ(gate->GetTransform().LocalScale().x, 1);
    Step(2);  // 0.1 s
    // Two frames reach the peak at 1.1 times the rest scale and two more lead back, which makes
    // 0.2 s in all.
    EXPECT_NEAR(gate->GetTransform().LocalScale().x, 1.1f, 1e-3);
    Step(2);
    EXPECT_NEAR(gate->GetTransform().LocalScale().x, 1.0f, 1e-3);
}

TEST_F(GateTest, TimedIncreaseAddsOncePerCooldownAndSettlesAtMaxValue) {
    NormalGateController* gate = Gate(GateBuffType::Power, 95);
    for (int frame = 0; frame < 3; ++frame) {
        Step(1);
        // The call comes once per frame, after the step; the first argument is the cooldown in
        // seconds and the second the amount added.
        gate->BuffGateAmount(0.1f, 4);
    }
    // Frames one and two count the cooldown; the third adds.
    EXPECT_FLOAT_EQ(gate->GetBuffAmount(), 99);
    // Putting the timer past the 0.1 s cooldown lets the next call act without more frames. 99 + 4
    // gives 103, and the call after that brings the amount back to 100.
    gate->gateAmountTimer = 1;
    gate->BuffGateAmount(0.1f, 4);
    EXPECT_FLOAT_EQ(gate->GetBuffAmount(), 103) << "one step may overshoot";
    gate->gateAmountTimer = 1;
    gate->BuffGateAmount(0.1f, 4);
    EXPECT_FLOAT_EQ(gate->GetBuffAmount(), 100);
}

TEST_F(GateTest, TakingFlattensTheGateWithEffectsAndDestroysItAfterFourTenths) {
    NormalGateController* gate = Gate(GateBuffType::FireRate, 10);
    gate->GetTransform().SetPosition({2, 0, 30});
    // Taken while the gate lives: the handle turns false when the object is destroyed, whereas the
    // raw pointer could then no longer be used.
    ObjectHandle object(&gate->Object());
    gate->DeactivateGate(true);
    EXPECT_TRUE(gate->IsDeactivated());
    EXPECT_FALSE(gate->Object().GetComponent<BoxCollider>()->Enabled());
    ASSERT_EQ(haptics->Pulses().size(), 1u);
    EXPECT_EQ(haptics->Pulses()[0].preset, HapticPreset::MediumImpact);
    SceneObject* burst = world().FindByName("Gate Particle");  // set free from the gate
    ASSERT_NE(burst, nullptr);
    EXPECT_EQ(burst->Parent(), nullptr);
    EXPECT_TRUE(burst->ActiveInHierarchy());
    // The burst sits one unit above the gate, which stands at (2, 0, 30).
    EXPECT_EQ(burst->GetTransform().Position(), Vec3(2, 1, 30));

    // A second take must add no second pulse and must not restart the flattening.
    gate->DeactivateGate(true);  // ignored
    EXPECT_EQ(haptics->Pulses().size(), 1u);
    Step(4);  // 0.2 s: half flat, X and Z untouched
    EXPECT_TRUE(burst->GetComponent<ParticleEffect>()->IsPlaying()) << "the burst plays";
    EXPECT_LT(object->GetTransform().LocalScale().y, 0.9f);
    EXPECT_FLOAT_EQ(object->GetTransform().LocalScale().x, 1);
    // With the four frames before, this makes nine, or 0.45 s: one frame past the 0.4 s.
    Step(5);
    EXPECT_FALSE(object) << "destroyed 0.4 s after it was taken";
    // The burst was detached from the gate, so it outlives it and needs a handle of its own to
    // show when it goes.
    ObjectHandle burstHandle(burst);
    Wait(1.6f);
    EXPECT_FALSE(burstHandle) << "the burst goes once its particles are gone";
}

TEST_F(GateTest, ATakenGateBurstsOnceFromAboveItWhetherOrNotItHasStarted) {
    for (const bool started : {false, true}) {
        SCOPED_TRACE(started ? "started" : "taken before its first frame");
        NormalGateController* gate = Gate(GateBuffType::Power, 3);
        gate->GetTransform().SetPosition({-1, 0, 12});
        if (started) Step(1);  // the start makes the hidden burst's particles ahead
        // Read before the take, so the checks after it look at this very object. A copied burst
        // would leave this one hidden under the gate.
        SceneObject* source = gate->GateParticle.Get();
        ASSERT_NE(source, nullptr);
        EXPECT_FALSE(source->ActiveSelf());
        gate->DeactivateGate(true);
        Step(1);
        EXPECT_EQ(source->Parent(), nullptr) << "the gate's own burst is set free, not copied";
        ASSERT_TRUE(source->ActiveInHierarchy());
        const auto* effect = source->GetComponent<ParticleEffect>();
        EXPECT_TRUE(effect->IsPlaying());
        // Both runs have to end with the same 40 particles: those made ahead at the start must be
        // neither lost nor added a second time.
        EXPECT_EQ(effect->LiveCount(), 40);
        EXPECT_EQ(source->GetTransform().Position(), Vec3(-1, 1, 12));
    }
}

TEST_F(GateTest, AHitOnATakenGateDoesNotStopItsFlattening) {
    NormalGateController* gate = Gate(GateBuffType::Power, 3);
    ObjectHandle object(&gate->Object());
    gate->DeactivateGate(true);
    Step(2);
    gate->TakeDamage(-10, nullptr);  // a stickman's push lands after the take
    // 3 - 10 gives -7, so the amount still changes on a taken gate. The hit's bounce works on the
    // same scale as the flattening and must not replace it, or the gate would not reach its
    // destruction.
    EXPECT_FLOAT_EQ(gate->GetBuffAmount(), -7);
    Step(8);
    EXPECT_FALSE(object);
}

class GateGroupTest : public GateFixture {
protected:
    DoubleGateManager* Group() {
        SceneObject* source = BuildGateGroupTemplate(world(), "Group");
        return world().Instantiate(*source)->GetComponent<DoubleGateManager>();
    }
    GateController* Member(DoubleGateManager* group, int index) {
        // Reads through the group's handle, so the index must name an entry whose gate still
        // exists.
        return group->Gates[static_cast<std::size_t>(index)]->GetComponent<GateController>();
    }
};

TEST_F(GateGroupTest, TakingOneGateRemovesTheOtherWithoutEffects) {
    DoubleGateManager* group = Group();
    ASSERT_EQ(group->Gates.size(), 2u);
    GateController* taken = Member(group, 0);
    GateController* other = Member(group, 1);
    EXPECT_TRUE(taken->isDoubleGate);
    EXPECT_EQ(taken->doubleGateManager.Get(), group);
    int groupEvents = 0;
    // Subscribing takes a component and one of its member functions, so the count lives behind a
    // small component instead of a lambda.
    struct Listener : Component {
        EPOCH_COMPONENT(Listener)
        int* count = nullptr;
        void OnGroup(GateController*) { ++*count; }
    };
    auto* listener = world().CreateObject("Listener")->AddComponent<Listener>();
    listener->count = &groupEvents;
    // Subscribed before the take, because the event is raised within that call.
    GateController::Events(engine).OnGroupTaken.Subscribe(listener, &Listener::OnGroup);

    ObjectHandle a(&taken->Object()), b(&other->Object());
    taken->DeactivateGate(true);
    // The group passes the take on within the same call, before a frame runs.
    EXPECT_TRUE(other->IsDeactivated());
    EXPECT_EQ(haptics->Pulses().size(), 1u) << "only the taken gate pulses";
    EXPECT_EQ(groupEvents, 1);
    // Nine frames are 0.45 s, enough for both gates to flatten and be destroyed after 0.4 s.
    Step(9);
    EXPECT_FALSE(a);
    EXPECT_FALSE(b);
}

TEST_F(GateGroupTest, AGroupSkipsGatesThatAreGoneOrTakenAlready) {
    DoubleGateManager* group = Group();
    // Both controllers are fetched while both gates exist, since Member cannot reach a destroyed
    // one.
    GateController* first = Member(group, 0);
    GateController* second = Member(group, 1);
    // The second gate was destroyed by other means; the first is taken later.
    world().Destroy(&second->Object());
    Step(1);
    // The entry stays in the list as an empty handle; the take has to step over it.
    ASSERT_FALSE(group->Gates[1]);
    first->DeactivateGate(true);
    EXPECT_TRUE(first->IsDeactivated());
    // Taking the group again once both are gone touches nothing.
    Step(9);
    // Null says that no member is the one being taken, so the group goes through its entries with
    // each of them already empty.
    group->DeactivateGates(nullptr);
    EXPECT_EQ(log.CountErrors(), 0u);
}

TEST_F(GateGroupTest, ALayerGateThatRefusedWithItsGroupCanBeTakenLater) {
    DoubleGateManager* group = Group();
    // Put a locked wood gate in the group beside a plain one.
    SceneObject* source = BuildLayerGateTemplate(
        world(), "Layer Gate", LayerGateController::LayerType::woodLayer, 1, 2, GateBuffType::Power, 5);
    // Instantiated under the group object, and the check on isDoubleGate below passes without a
    // frame: the new gate has to know its group from its creation.
    SceneObject* layerObject = world().Instantiate(*source, &group->Object());
    group->Gates.emplace_back(layerObject);
    auto* layer = layerObject->GetComponent<LayerGateController>();
    ASSERT_TRUE(layer->isDoubleGate);

    Member(group, 0)->DeactivateGate(true);
    // The refusal must leave no mark on the gate. If it were flagged as taken here, the take after
    // the unlock would be ignored.
    EXPECT_FALSE(layer->IsDeactivated());
    EXPECT_TRUE(log.Contains("gate layer is active so gate could not be collected "));
    layer->TakeDamage(1, nullptr);  // the last step
    ASSERT_TRUE(layer->IsUnlocked());
    layer->DeactivateGate(true);
    EXPECT_TRUE(layer->IsDeactivated());
}

class GateGrowthTest : public GameFixture {};

// In these cases the amount is 5 plus 5 for each full run of `every` levels. Level 11 with every 4
// has two full runs, giving 5 + 2 * 5 = 15, and level 3 has none. An `every` of 0 keeps the
// authored 5, as does turning growth off.
struct GrowthCase {
    bool grows;
    std::int32_t every;
    std::int32_t level;
    float amount;
};

TEST_F(GateGrowthTest, AmountGrowsInWholeStepsEveryNLevels) {
    const GrowthCase cases[] = {
        {true, 4, 1, 5},   {true, 4, 3, 5},  {true, 4, 4, 10}, {true, 4, 7, 10}, {true, 4, 8, 15},
        {true, 4, 11, 15}, {true, 0, 12, 5}, {false, 4, 8, 5}, {true, 2, 5, 15},
    };
    LoadLevelBase();
    for (const GrowthCase& c : cases) {
        // The level comes before Instantiate because the copy works out its amount while it is
        // created; the checks below run without a frame.
        Game().playerData.level = c.level;
        SceneObject* source = BuildGateTemplate(engine.GetWorld(), "Gate", GateBuffType::Power, 5);
        auto* settings = source->GetComponent<NormalGateController>();
        // Changed on the template for the same reason: setting these on the finished copy would
        // come too late.
        settings->shouldIncreaseAmountPerLevel = c.grows;
        settings->numOfIncreasePerLevel = c.every;
        auto* gate = engine.GetWorld().Instantiate(*source)->GetComponent<NormalGateController>();
        EXPECT_FLOAT_EQ(gate->GetBuffAmount(), c.amount) << "level " << c.level << " every " << c.every;
        EXPECT_EQ(gate->GateText->text, "+" + std::to_string(static_cast<int>(c.amount)) + "\nPower");
    }
}

}  // namespace
}  // namespace epoch::test

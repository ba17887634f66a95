/*
 * Builds a stickman from plain scene objects and checks it from set-up to death: the health and
 * kind it takes from level and age, its attack on a gate, its shots, and the hits that kill it.
 * Tests set the age first, build the stickman, then run a frame in which it sets itself up. After
 * that they call the methods that animation events, shots and contacts would call, and read back
 * animator parameters, child objects and money. One test swaps in an animator controller with a
 * real clip to prove that an event reaches the stickman.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/anim/Animator.h"
#include "platform/anim/AnimatorController.h"
#include "platform/physics/BoxCollider.h"
#include "platform/render/ParticleEffect.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "player/AgeController.h"
#include "tests/track/TargetFixture.h"
#include "track/NormalGateController.h"
#include "track/StickmanBulletController.h"
#include "track/StickmanController.h"

namespace epoch {
namespace {

using Type = StickmanController::StickmanType;

// Parameters only: the tests read what the stickman asks of its animation.
constexpr const char* kParameters = R"({"name": "Stickman", "parameters": [
    {"name": "Throw", "type": "bool"}, {"name": "Shoot", "type": "bool"}, {"name": "Push", "type": "bool"},
    {"name": "Kick", "type": "bool"}, {"name": "Punch", "type": "bool"},
    {"name": "Hit", "type": "trigger"}, {"name": "Die", "type": "trigger"}],
    "layers": [{"name": "Base", "states": [{"name": "Idle"}]}]})";

class StickmanTest : public test::TargetFixture {
protected:
    void SetUp() override {
        TargetFixture::SetUp();
        controller = std::make_shared<AnimatorController>(
            *AnimatorControllerDesc::FromJsonText(kParameters, engine.GetLog()), engine.GetLog());
    }

    // A stickman at z = 50 with `models` age models, a gun, a launch point, a hand
    // holding its palm, a health bar, the bullet, rock and gate-hit templates as
    // inactive children, and an animator.
    StickmanController* Stickman(Type type, float health = 3, int models = 3, SceneObject* parent = nullptr) {
        World& world = engine.GetWorld();
        SceneObject* body = world.CreateObject("Stickman", parent);
        body->GetTransform().SetPosition({0, 0, 50});
        body->AddComponent<BoxCollider>(Vec3{0, 1, 0}, Vec3{1, 2, 1}, true);
        body->AddComponent<Animator>()->SetController(controller);
        SceneObject* list = world.CreateObject("Models", body);
        // The children are made in age order, so a model's index in the list is its age;
        // ShownModel() depends on this. With 3 models, ages 0 to 2 have one.
        for (int i = 0; i < models; ++i) world.CreateObject("Age " + std::to_string(i), list);
        world.CreateObject("Upgrade Effect", body)->AddComponent<ParticleEffect>();
        world.CreateObject("Gun", body);
        SceneObject* launch = world.CreateObject("Launch Point", body);
        launch->GetTransform().SetLocalPosition({0, 1.5f, 0});
        // This half turn and the one a shooter or thrower makes toward the runner cancel out,
        // leaving the launch point unturned in the world.
        launch->GetTransform().SetLocalEulerAngles({0, 180, 0});
        SceneObject* hand = world.CreateObject("Hand", body);
        world.CreateObject("Palm", hand);
        SceneObject* bar = world.CreateObject("Health Bar", body);
        // Hidden from the start, so that a bar seen after the first frame was shown by the
        // stickman itself.
        bar->SetActive(false);
        bar->AddComponent<Canvas>(CanvasRenderMode::WorldSpace);
        world.CreateObject("Fill", bar)->AddComponent<Image>()->SetType(ImageType::Filled);
        world.CreateObject("Bullet", body)->AddComponent<StickmanBulletController>();
        world.CreateObject("Rock", body)->AddComponent<StickmanBulletController>();
        world.CreateObject("Gate Hit Effect", body)->AddComponent<ParticleEffect>();
        // The controller goes on last, when the children it uses are in place. Its fields are set
        // before the first frame, which is when maxHealth is adjusted and copied to currentHealth
        // and when the kind is settled.
        auto* stickman = body->AddComponent<StickmanController>();
        stickman->stickmanType = type;
        stickman->maxHealth = health;
        stickman->throwSpeed = 15;
        return stickman;
    }

    // A plain gate at z = 52 facing +Z, tagged "Gate", with `amount`.
    NormalGateController* Gate(float amount) {
        SceneObject* object = engine.GetWorld().CreateObject("Gate");
        object->SetTag("Gate");
        object->GetTransform().SetPosition({0, 0, 52});
        object->AddComponent<BoxCollider>(Vec3{0, 1, 0}, Vec3{3, 2, 0.3f}, true);
        engine.GetWorld().CreateObject("Label", object)->AddComponent<TextLabel3D>();
        auto* gate = object->AddComponent<NormalGateController>();
        gate->BuffAmount = amount;
        return gate;
    }

    SceneObject* Player(float z) {
        SceneObject* player = engine.GetWorld().CreateObject("Player Parent");
        player->GetTransform().SetPosition({0, 0, z});
        return player;
    }

    static bool Bool(StickmanController& s, const char* name) { return s.anim.Get()->GetBool(name); }
    // The shared controller has no transition that could use a trigger up, so one stays set until
    // a test resets it.
    static bool Trigger(StickmanController& s, const char* name) { return s.anim.Get()->IsTriggerSet(name); }
    static SceneObject& Part(StickmanController& s, const char* path) {
        return *s.Object().FindDescendant(path);
    }
    // Walks the whole list instead of stopping at the first active model, so that two shown at
    // once fail the test. Returns -1 when none is shown.
    static int ShownModel(StickmanController& s) {
        SceneObject& list = Part(s, "Models");
        int shown = -1;
        for (int i = 0; i < list.ChildCount(); ++i)
            if (list.Child(i)->ActiveSelf()) {
                EXPECT_EQ(shown, -1) << "one model at a time";
                shown = i;
            }
        return shown;
    }

    // Handed to a stickman's Animator while the stickman is built, so a test that needs another
    // controller must replace this before it calls Stickman().
    std::shared_ptr<AnimatorController> controller;
};

struct LevelHealthCase {
    const char* name;
    int level;
    float authored;
    float expected;
};

class StickmanLevelHealth : public StickmanTest, public ::testing::WithParamInterface<LevelHealthCase> {};

// Levels divisible by five add level / 5 to the authored health and then cap it at 10: level 10
// gives 3 + 2 = 5, and level 50 gives 8 + 10 = 18, cut to 10. At levels 7 and 11 the health stays
// as authored, even the 12 that is above the cap.
TEST_P(StickmanLevelHealth, EveryFifthLevelAddsAFifthOfTheLevelUpToTen) {
    const LevelHealthCase& c = GetParam();
    StartPlaying();
    SetAge(0);
    Game().playerData.level = c.level;
    StickmanController* stickman = Stickman(Type::IdleStickman, c.authored);
    Frames(1);
    EXPECT_FLOAT_EQ(stickman->maxHealth, c.expected);
    EXPECT_FLOAT_EQ(stickman->currentHealth, c.expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, StickmanLevelHealth,
                         ::testing::Values(LevelHealthCase{"Level10", 10, 3, 5},
                                           LevelHealthCase{"Level11", 11, 3, 3},
                                           LevelHealthCase{"Level50Capped", 50, 8, 10},
                                           LevelHealthCase{"Level55Capped", 55, 12, 10},
                                           LevelHealthCase{"Level7Uncapped", 7, 12, 12}),
                         [](const ::testing::TestParamInfo<LevelHealthCase>& testCase) {
                             return std::string(testCase.param.name);
                         });

// `becomes` is the kind after the age is applied, which can differ from `authored` for shooters
// and throwers. A null `boolSet` means that none of the five attack bools is set.
struct KindCase {
    const char* name;
    Type authored;
    int age;
    Type becomes;
    bool gunShown;
    bool facesRunner;  // health bar shown, turned to (0, 180, 0)
    const char* boolSet;
};

class StickmanKind : public StickmanTest, public ::testing::WithParamInterface<KindCase> {};

TEST_P(StickmanKind, TheFirstFrameAppliesTheAgeThenTheSetUpOfTheKind) {
    const KindCase& c = GetParam();
    StartPlaying();
    SetAge(c.age);
    StickmanController* stickman = Stickman(c.authored, 3, 8);
    Frames(1);
    EXPECT_EQ(stickman->GetStickmanType(), c.becomes);
    EXPECT_EQ(Part(*stickman, "Gun").ActiveSelf(), c.gunShown);
    EXPECT_EQ(Part(*stickman, "Health Bar").ActiveSelf(), c.facesRunner);
    EXPECT_NEAR(stickman->GetTransform().LocalEulerAngles().y, c.facesRunner ? 180 : 0, 0.01f);
    // All five bools are checked, so a stray second attack fails as well. The null test comes
    // first because a std::string cannot be built from a null pointer.
    for (const char* name : {"Throw", "Shoot", "Push", "Kick", "Punch"})
        EXPECT_EQ(Bool(*stickman, name), c.boolSet && std::string(name) == c.boolSet) << name;
    EXPECT_EQ(ShownModel(*stickman), c.age);
}

// Ages 4 and 5 are the two sides of the switch: at 4 shooters and throwers both throw, at 5 both
// shoot, whichever was authored. The pusher, kicker and puncher keep their kind, and as the test
// makes no Player() they set no bool yet.
INSTANTIATE_TEST_SUITE_P(
    Cases, StickmanKind,
    ::testing::Values(
        KindCase{"Idle", Type::IdleStickman, 2, Type::IdleStickman, false, true, nullptr},
        KindCase{"ShooterInAge4Throws", Type::ShooterStickman, 4, Type::ThrowerStickman, false, true,
                 "Throw"},
        KindCase{"ShooterInAge5Shoots", Type::ShooterStickman, 5, Type::ShooterStickman, true, true, "Shoot"},
        KindCase{"ThrowerInAge4Throws", Type::ThrowerStickman, 4, Type::ThrowerStickman, false, true,
                 "Throw"},
        KindCase{"ThrowerInAge5ShootsWithItsGun", Type::ThrowerStickman, 5, Type::ShooterStickman, true, true,
                 "Shoot"},
        KindCase{"PusherWaits", Type::PusherStickman, 5, Type::PusherStickman, false, false, nullptr},
        KindCase{"KickerWaits", Type::KickerStickman, 1, Type::KickerStickman, false, false, nullptr},
        KindCase{"PuncherWaits", Type::PuncherStickman, 0, Type::PuncherStickman, false, false, nullptr}),
    [](const ::testing::TestParamInfo<KindCase>& testCase) { return std::string(testCase.param.name); });

TEST_F(StickmanTest, AnAgeWithoutAModelKeepsThePreviousOneAndANewModelPlaysTheUpgradeEffect) {
    StartPlaying();
    SetAge(1);
    // Age 1 turns this shooter into a thrower, which is why the Throw bool is found set further
    // down.
    StickmanController* stickman = Stickman(Type::ShooterStickman, 3, 3);
    Frames(1);
    auto* effect = Part(*stickman, "Upgrade Effect").GetComponent<ParticleEffect>();
    EXPECT_EQ(ShownModel(*stickman), 1);
    EXPECT_TRUE(effect->IsPlaying()) << "the first frame's age differs from age 0";
    effect->Stop();

    // Only models 0 to 2 exist, so age 5 changes the weapon but neither the shown model nor
    // stickmanIndex, which is still 1 when it is checked below.
    ChannelsOf<TeleportGateControllerChannels>(engine).OnAgeChanged.Raise(5);  // a portal during the level
    EXPECT_EQ(ShownModel(*stickman), 1) << "no model for age 5";
    EXPECT_FALSE(effect->IsPlaying());
    EXPECT_EQ(stickman->GetStickmanType(), Type::ShooterStickman)
        << "the weapon follows the age all the same";
    EXPECT_TRUE(Bool(*stickman, "Shoot"));
    EXPECT_TRUE(Bool(*stickman, "Throw")) << "the other bool is left as it was";

    stickman->AgeChanged(-1);
    EXPECT_EQ(ShownModel(*stickman), 1) << "no model for a negative age";

    // Age 2 raised while the stickman is disabled leaves the index at 1. It is raised again after
    // enabling, which shows that listening resumes.
    stickman->Object().SetActive(false);
    ChannelsOf<TeleportGateControllerChannels>(engine).OnAgeChanged.Raise(2);
    EXPECT_EQ(stickman->stickmanIndex, 1) << "a disabled stickman does not listen";
    stickman->Object().SetActive(true);
    ChannelsOf<TeleportGateControllerChannels>(engine).OnAgeChanged.Raise(2);
    EXPECT_EQ(ShownModel(*stickman), 2);
}

struct AttackCase {
    const char* name;
    Type type;
    const char* boolSet;
    bool carries;
};

class StickmanAttack : public StickmanTest, public ::testing::WithParamInterface<AttackCase> {};

// The range is measured along z alone. A player at z = 19.9 is 30.1 short of the stickman at 50,
// and nothing starts; at z = 20 the gap is exactly 30 and the attack starts, although x = 100 puts
// the player far to the side.
TEST_P(StickmanAttack, StartsOnTheFirstFrameThePlayerIsWithinThirtyUnitsWhateverTheLateralDistance) {
    const AttackCase& c = GetParam();
    StartPlaying();
    SetAge(0);
    SceneObject* player = Player(19.9f);
    StickmanController* stickman = Stickman(c.type);
    stickman->gate = ObjectHandle(&Gate(5)->Object());
    // A turn that the attack has to undo: the stickman is expected at 0 degrees once it starts.
    stickman->GetTransform().SetLocalEulerAngles({0, 90, 0});
    Frames(2);
    EXPECT_FALSE(stickman->stickmanAnimationStart);
    EXPECT_FALSE(Bool(*stickman, c.boolSet));
    player->GetTransform().SetPosition({100, 0, 20});
    Frames(1);
    EXPECT_TRUE(stickman->stickmanAnimationStart);
    EXPECT_TRUE(Bool(*stickman, c.boolSet));
    EXPECT_EQ(stickman->carryingGate, c.carries);
    EXPECT_NEAR(stickman->GetTransform().LocalEulerAngles().y, 0, 0.01f);
}

INSTANTIATE_TEST_SUITE_P(Cases, StickmanAttack,
                         ::testing::Values(AttackCase{"Pusher", Type::PusherStickman, "Push", true},
                                           AttackCase{"Kicker", Type::KickerStickman, "Kick", false},
                                           AttackCase{"Puncher", Type::PuncherStickman, "Punch", false}),
                         [](const ::testing::TestParamInfo<AttackCase>& testCase) {
                             return std::string(testCase.param.name);
                         });

TEST_F(StickmanTest, APusherMovesItsGateForwardEveryFrameUntilTheGateIsTaken) {
    StartPlaying();
    SetAge(0);
    Player(40);
    NormalGateController* gate = Gate(5);
    // The `gate` field is not assigned here: the pusher takes its parent as its gate, and moving
    // that gate carries the stickman along. The player at z = 40 is already within 30 units, so
    // the push begins at once.
    StickmanController* stickman = Stickman(Type::PusherStickman, 3, 3, &gate->Object());
    stickman->gatePushingSpeed = 6;
    Frames(1);
    const float start = gate->GetTransform().Position().z;
    Frames(10);
    // Ten frames at 60 per second and a speed of 6 give 6 * 10 / 60 = 1 unit. The tolerance of
    // 0.11 leaves room for one frame's step of 0.1.
    EXPECT_NEAR(gate->GetTransform().Position().z - start, 6.0f * 10 / 60, 0.11f);
    EXPECT_TRUE(stickman->carryingGate);

    gate->DeactivateGate(false);
    const float taken = gate->GetTransform().Position().z;
    Frames(5);
    EXPECT_FLOAT_EQ(gate->GetTransform().Position().z, taken) << "a taken gate is not pushed on";
    EXPECT_FALSE(stickman->carryingGate);
}

TEST_F(StickmanTest, KicksAndPunchesTakeTheDamageValueOffTheGateWithNoLowerBound) {
    StartPlaying();
    SetAge(0);
    NormalGateController* gate = Gate(5);
    StickmanController* kicker = Stickman(Type::KickerStickman);
    kicker->gate = ObjectHandle(&gate->Object());
    // Two hits of 3 take the gate from 5 to 2 and then to -1: the amount goes straight through
    // zero, and the label follows it.
    kicker->gateDamageValue = 3;
    Frames(1);
    kicker->OnStickmanHitGate();
    EXPECT_FLOAT_EQ(gate->GetBuffAmount(), 2);
    kicker->OnStickmanHitGate();
    EXPECT_FLOAT_EQ(gate->GetBuffAmount(), -1);
    EXPECT_EQ(gate->GateText.Get()->text, "-1\nPower");
    SceneObject* effect = kicker->particle.Get();
    ASSERT_NE(effect, nullptr);
    EXPECT_EQ(effect->Parent(), &kicker->Object()) << "one effect, reused, on the stickman";
    EXPECT_TRUE(effect->ActiveSelf());
    // The offset depends on the kind: a kick shows its effect at height 1.4, and a punch, checked
    // below, at 2.3.
    const Vec3 at = effect->GetTransform().LocalPosition();
    EXPECT_NEAR(at.x, -0.3f, 1e-4);
    EXPECT_NEAR(at.y, 1.4f, 1e-4);
    EXPECT_NEAR(at.z, 1, 1e-4);

    StickmanController* puncher = Stickman(Type::PuncherStickman);
    puncher->gate = ObjectHandle(&gate->Object());
    puncher->gateDamageValue = 1;
    Frames(1);
    puncher->OnStickmanHitGate();
    EXPECT_FLOAT_EQ(gate->GetBuffAmount(), -2);
    EXPECT_NEAR(puncher->particle.Get()->GetTransform().LocalPosition().y, 2.3f, 1e-4);
}

TEST_F(StickmanTest, AKickDuringTheFlattenOfATakenGateLeavesItToGoAndAfterItIsGoneDoesNothing) {
    StartPlaying();
    SetAge(0);
    NormalGateController* gate = Gate(5);
    StickmanController* kicker = Stickman(Type::KickerStickman);
    kicker->gate = ObjectHandle(&gate->Object());
    Frames(1);
    const ObjectHandle taken(&gate->Object());
    gate->DeactivateGate(true);  // the player takes it
    // The kick falls inside the flatten, 0.2 s after the gate was taken. It must neither change
    // the amount of 5 nor stop the flatten, at whose end the gate is destroyed.
    Seconds(0.2f);
    kicker->OnStickmanHitGate();
    EXPECT_FLOAT_EQ(gate->GetBuffAmount(), 5);
    EXPECT_LT(gate->GetTransform().LocalScale().y, 0.9f) << "still flattening";
    Seconds(0.3f);
    EXPECT_FALSE(taken) << "the taken gate is destroyed as usual";
    kicker->OnStickmanHitGate();
    kicker->OnStickmanHitGate();
    EXPECT_EQ(kicker->particle.Get(), nullptr) << "no effect for a gate that is gone";
}

TEST_F(StickmanTest, ThreeHitsEmptyTheBarHideItAndKillOncePayingTheIncomeBanked) {
    upgrades.back()->upgradeValues = {2};  // income 2
    StartPlaying();
    SetAge(0);
    SceneObject* holder = engine.GetWorld().CreateObject("Row");
    StickmanController* stickman = Stickman(Type::ThrowerStickman, 3, 3, holder);
    Frames(1);
    Image* fill = Part(*stickman, "Health Bar/Fill").GetComponent<Image>();
    SceneObject& bar = Part(*stickman, "Health Bar");
    const float fills[] = {2.0f / 3, 1.0f / 3, 0};
    // Each pass takes 1 of 3 health and waits 0.3 s for the bar's tween. The bar is still shown at
    // 1/3 and goes away only once it has emptied.
    for (int hit = 0; hit < 3; ++hit) {
        stickman->StickmanHit(1);
        EXPECT_TRUE(Trigger(*stickman, "Hit"));
        Seconds(0.3f);
        EXPECT_NEAR(fill->FillAmount(), fills[hit], 1e-5);
        EXPECT_EQ(bar.ActiveSelf(), hit < 2);
        // Cleared so that the next pass sees the trigger of its own hit, and so that the check
        // after death proves that later hits set none.
        stickman->anim.Get()->ResetTrigger("Hit");
    }
    EXPECT_TRUE(stickman->IsDead());
    EXPECT_TRUE(Trigger(*stickman, "Die"));
    EXPECT_FALSE(stickman->Object().GetComponent<BoxCollider>()->Enabled());
    EXPECT_EQ(stickman->Object().Parent(), nullptr) << "detached to fall where it stands";
    EXPECT_NEAR(stickman->GetTransform().Position().z, 50, 1e-4);

    stickman->StickmanHit(1);  // a second shot of the same step
    stickman->StickmanHitByPlayer();
    EXPECT_FALSE(Trigger(*stickman, "Hit"));
    Seconds(0.5f);
    EXPECT_FLOAT_EQ(Banked(), 2) << "paid once: the income";
    EXPECT_EQ(TraceLines("death"), 1u);
    EXPECT_EQ(TraceLines("pay"), 1u);
    // About 0.8 s have passed since the killing hit, so the shrink has not begun; after another
    // 1.1 s it has ended. The object then stays in the scene at scale 0 and is not destroyed.
    EXPECT_FLOAT_EQ(stickman->GetTransform().LocalScale().x, 1) << "shrinks after a second";
    Seconds(1.1f);
    EXPECT_FLOAT_EQ(stickman->GetTransform().LocalScale().x, 0);
    EXPECT_FALSE(stickman->Object().IsDestroyed());
}

TEST_F(StickmanTest, ThePlayerRunningIntoAStickmanKillsItAtOnce) {
    StartPlaying();
    SetAge(0);
    StickmanController* stickman = Stickman(Type::ThrowerStickman, 7);
    Frames(1);
    stickman->StickmanHitByPlayer();
    EXPECT_FLOAT_EQ(stickman->hitByPlayerCount, 1);
    EXPECT_FLOAT_EQ(stickman->currentHealth, 0);
    EXPECT_TRUE(stickman->IsDead());
}

TEST_F(StickmanTest, AThrowerTakesARockIntoItsHandAndThrowsItTowardTheRunner) {
    StartPlaying();
    SetAge(0);
    StickmanController* stickman = Stickman(Type::ThrowerStickman);
    Frames(1);
    SceneObject& hand = Part(*stickman, "Hand");

    // Nothing has been put in the hand yet, and the palm alone must not be thrown. A rock arrives
    // through OnThrowingObjectCreated(), so that call has to come before this one for a throw to
    // happen.
    stickman->OnStickmanShooting();
    EXPECT_EQ(hand.ChildCount(), 1) << "only the palm: nothing to throw";

    stickman->OnThrowingObjectCreated();
    SceneObject* rock = stickman->rock.Get();
    ASSERT_NE(rock, nullptr);
    EXPECT_EQ(rock->Parent(), &hand);
    EXPECT_TRUE(rock->ActiveSelf());
    EXPECT_NE(rock->GetComponent<StickmanBulletController>(), nullptr);

    stickman->OnStickmanShooting();
    EXPECT_EQ(rock->Parent(), nullptr) << "thrown free";
    const Vec3 launched = rock->GetTransform().Position();
    // The stickman faces the runner (-Z) and the launch point is turned back: 15 units toward -Z.
    Seconds(0.5f);
    // At 15 units a second the rock covers 7.5 in half a second and 15 in its one-second flight,
    // after which it stops and is hidden.
    EXPECT_NEAR(rock->GetTransform().Position().z, launched.z - 7.5f, 0.3f);
    Seconds(0.55f);
    EXPECT_NEAR(rock->GetTransform().Position().z, launched.z - 15, 1e-3);
    EXPECT_FALSE(rock->ActiveSelf()) << "put away at the end of its flight";

    stickman->OnThrowingObjectCreated();
    EXPECT_EQ(stickman->rock.Get(), rock) << "the one rock is reused";
    EXPECT_EQ(rock->Parent(), &hand);
}

TEST_F(StickmanTest, AnEmptyHandThrowsNothing) {
    StartPlaying();
    SetAge(0);
    StickmanController* stickman = Stickman(Type::ThrowerStickman);
    // Even the palm is removed, so the hand has no child at all and the throw must end without
    // logging an error.
    engine.GetWorld().Destroy(Part(*stickman, "Hand").FirstChild());
    Frames(1);
    ASSERT_EQ(Part(*stickman, "Hand").ChildCount(), 0);
    stickman->OnStickmanShooting();
    EXPECT_EQ(log.CountErrors(), 0u);
    EXPECT_FALSE(stickman->bullet) << "a thrower never makes a bullet";
}

TEST_F(StickmanTest, AShooterFiresOneReusedBulletThatRestartsItsFlight) {
    StartPlaying();
    SetAge(5);
    StickmanController* stickman = Stickman(Type::ShooterStickman, 3, 8);
    Frames(1);
    stickman->OnStickmanShooting();
    SceneObject* bullet = stickman->bullet.Get();
    ASSERT_NE(bullet, nullptr);
    EXPECT_TRUE(bullet->ActiveSelf());
    EXPECT_NE(bullet->GetComponent<StickmanBulletController>(), nullptr);
    // The second shot comes halfway through the first one-second flight. At 1.1 s the first would
    // have ended, but the restarted flight is only 0.6 s old and the bullet is still shown; at 1.6
    // s that flight is over too.
    Seconds(0.5f);
    stickman->OnStickmanShooting();
    EXPECT_EQ(stickman->bullet.Get(), bullet);
    Seconds(0.6f);
    EXPECT_TRUE(bullet->ActiveSelf()) << "the first flight's end does not cut the second short";
    Seconds(0.5f);
    EXPECT_FALSE(bullet->ActiveSelf());
}

TEST_F(StickmanTest, TheShootClipsEventFiresTheBullet) {
    // Replaces the shared controller before the stickman is built. The event's time is a fraction
    // of the clip: 0.9 of 0.5 s is 0.45 s, so there is no bullet at 0.3 s and there is one at 0.6
    // s.
    controller =
        std::make_shared<AnimatorController>(*AnimatorControllerDesc::FromJsonText(R"({"name": "Shots",
        "parameters": [{"name": "Shoot", "type": "bool"}],
        "clips": [{"name": "Shoot", "length": 0.5, "loop": true,
                   "events": [{"time": 0.9, "function": "OnStickmanShooting"}]}],
        "layers": [{"name": "Base", "defaultState": "Idle",
                    "states": [{"name": "Idle"}, {"name": "Shoot", "clip": "Shoot"}],
                    "transitions": [{"from": "Idle", "to": "Shoot", "conditions": [{"bool": "Shoot", "value": true}]}]}]})",
                                                                                   engine.GetLog()),
                                             engine.GetLog());
    StartPlaying();
    SetAge(5);
    StickmanController* stickman = Stickman(Type::ShooterStickman, 3, 8);
    Seconds(0.3f);
    EXPECT_FALSE(stickman->bullet);
    Seconds(0.3f);
    ASSERT_TRUE(stickman->bullet) << "the clip's event shot";
    EXPECT_TRUE(stickman->bullet.Get()->ActiveSelf());
}

TEST_F(StickmanTest, MissingTemplatesAreReportedAndPlayGoesOn) {
    StartPlaying();
    SetAge(5);
    StickmanController* stickman = Stickman(Type::ShooterStickman, 3, 8);
    // The templates are removed before the first frame. Each call below must then log its own
    // error and return, so that the game can go on.
    engine.GetWorld().Destroy(&Part(*stickman, "Bullet"));
    engine.GetWorld().Destroy(&Part(*stickman, "Rock"));
    Frames(1);
    stickman->OnStickmanShooting();
    EXPECT_TRUE(log.ContainsError("StickmanController: Stickman has no bullet template"));
    stickman->OnThrowingObjectCreated();
    EXPECT_TRUE(log.ContainsError("StickmanController: Stickman has no rock template"));
}

}  // namespace
}  // namespace epoch

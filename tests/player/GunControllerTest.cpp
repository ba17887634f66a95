/*
 * Checks how the gun controller follows the weapon level: which model is shown, which animator is
 * driven, when a shot is ordered and readied, and how the weapon recoils. A test loads the level
 * and steps a frame before it looks at anything, then changes the game state or raises an event
 * and reads the objects the fixture exposes. Changing the level in the game does not announce
 * itself, so a test follows the change with an event or a call that makes the controller look
 * again.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "feedback/HitFeedback.h"
#include "platform/render/ParticleEffect.h"
#include "tests/player/WeaponFixture.h"

namespace epoch {
namespace {

using test::WeaponFixture;

class GunControllerTest : public WeaponFixture {};

TEST_F(GunControllerTest, AgeZeroShootsOnTheThirdChildAndLaterAgesOnTheFirst) {
    LoadLevelBase();
    Frame();
    EXPECT_EQ(gun->_GunAnimator.Get(), firstAnimator);
    EXPECT_EQ(gun->currentAnimationKey, "Sling");
    EXPECT_TRUE(Shown(0));
    EXPECT_FALSE(Shown(1));
    PassPortal();  // age 1 starts at weapon level 1
    EXPECT_EQ(gun->AgeLevel, 1);
    EXPECT_EQ(gun->_GunAnimator.Get(), laterAnimator);
    EXPECT_FALSE(Shown(0));
    EXPECT_TRUE(Shown(1));
    EXPECT_EQ(log.CountErrors(), 0u);
}

TEST_F(GunControllerTest, OnlyRefreshesAfterTheFirstPlayTheEvolveEffectAndHideTheReadiedBullet) {
    LoadLevelBase();
    Frame();
    // The effect is fetched from the scene and compared with the controller's own reference, so
    // the later checks surely look at the effect the controller plays.
    auto* evolve = weaponObject->Child(1)->GetComponent<ParticleEffect>();
    EXPECT_EQ(gun->evolveEffect.Get(), evolve);
    Frame();
    EXPECT_FALSE(evolve->IsPlaying()) << "the first refresh, before the first frame, shows no effect";
    StartGame();
    ASSERT_TRUE(Preview(0)->ActiveSelf()) << "the first shot readies the stone";
    // The level is raised before the event. The event carries no level, so a listener has to find
    // the new one already set in the game.
    Game().GunLevelAdditional();  // a checkpoint
    InGameEventController::Events(engine).OnCheckpointWeaponChange.Raise();
    Frame();
    EXPECT_TRUE(evolve->IsPlaying());
    EXPECT_FALSE(Preview(0)->ActiveSelf()) << "the old weapon's stone is put away";
    EXPECT_TRUE(Preview(1)->ActiveSelf()) << "and the new one readies its own";
}

// The weapon's change bursts light from the model it changes to; the first refresh,
// the weapon the level starts with, does not.
TEST_F(GunControllerTest, AWeaponChangeBurstsLightFromTheNewModel) {
    LoadLevelBase();
    Frame();
    EXPECT_EQ(HitFeedback::Of(engine).LastBurst(), nullptr) << "nothing at the start";
    StartGame();
    Game().GunLevelAdditional();  // a checkpoint
    InGameEventController::Events(engine).OnCheckpointWeaponChange.Raise();
    const ParticleEffect* burst = HitFeedback::Of(engine).LastBurst();
    ASSERT_NE(burst, nullptr);
    Frame();
    EXPECT_TRUE(burst->IsPlaying());
    ASSERT_NE(gun->gunMeshes[1].Get(), nullptr);
    EXPECT_EQ(burst->GetTransform().Position(), gun->gunMeshes[1]->GetTransform().Position())
        << "from the weapon of level 1";
}

TEST_F(GunControllerTest, NoShotIsOrderedOrReadiedUntilTheGameStartsAndAfterItStops) {
    LoadLevelBase();
    Frame();
    // An order given before the start must leave neither a bullet nor a trigger. The same two
    // checks turn true after StartGame, which proves that the start was the missing condition.
    gun->ShotOrder();
    EXPECT_FALSE(Preview(0)->ActiveSelf());
    EXPECT_FALSE(firstAnimator->IsTriggerSet("Sling"));
    StartGame();
    EXPECT_TRUE(gun->CanShot);
    EXPECT_TRUE(Preview(0)->ActiveSelf());
    EXPECT_TRUE(firstAnimator->IsTriggerSet("Sling"));
    StopGame();
    EXPECT_FALSE(gun->CanShot);
}

TEST_F(GunControllerTest, BuyingTheStartingAgeRefreshesTheWeaponWithoutOrderingAShot) {
    LoadLevelBase();
    Frame();
    StartGame();
    Frame(30);
    Game().IncreaseInitialYear();
    firstAnimator->ResetTrigger("Sling");
    // No frame is stepped between this call and the checks, so the refresh must be complete when
    // it returns.
    ages->GetInitialValue();
    EXPECT_EQ(gun->_GunAnimator.Get(), laterAnimator);
    EXPECT_TRUE(Shown(1));
    EXPECT_FALSE(laterAnimator->IsTriggerSet("Sling"));
}

TEST_F(GunControllerTest, TheFireRateReachesTheAnimatorInUse) {
    LoadLevelBase();
    Frame();
    EXPECT_FLOAT_EQ(firstAnimator->GetFloat(GunController::kFireRateParameter), Game().GetFireRate());
    gun->GetFireRate(2.5f);
    EXPECT_FLOAT_EQ(firstAnimator->GetFloat(GunController::kFireRateParameter), 2.5f);
    EXPECT_FLOAT_EQ(laterAnimator->GetFloat(GunController::kFireRateParameter), 1) << "not the other age's";
}

struct RecoilCase {
    int weaponLevel;
    bool recoils;
};

class GunRecoil : public WeaponFixture, public ::testing::WithParamInterface<RecoilCase> {};

TEST_P(GunRecoil, OnlyAGunTiltsAndPullsBackThenReturns) {
    LoadLevelBase();
    Frame();
    Game().GunLevel = GetParam().weaponLevel;
    gun->GetCurrentGunValues();
    // Preview may give null for a weapon without a readied bullet. Where there is one it is shown
    // by hand, so that the later check can see PreviewClose hide it.
    if (SceneObject* preview = Preview(GetParam().weaponLevel)) preview->SetActive(true);
    gun->PreviewClose();
    Frame(6);  // 0.1 s
    const Transform& t = weaponObject->GetTransform();
    if (GetParam().recoils) {
        EXPECT_NEAR(t.LocalPosition().z, GunController::kRecoilPull, 1e-3);
        // An angle may be read back in the range 0 to 360. The remainder brings it to -180 to 180,
        // so 355 becomes -5 and can be compared with a small signed tilt.
        EXPECT_NEAR(std::remainder(t.LocalEulerAngles().x, 360.0f), GunController::kRecoilTilt, 0.5);
        auto* muzzle = gun->currentGunHolder.Get()->Effect.Get();
        ASSERT_NE(muzzle, nullptr);
        EXPECT_TRUE(muzzle->IsPlaying());
    } else {
        EXPECT_FLOAT_EQ(t.LocalPosition().z, 0);
        // This branch uses Preview unguarded, so a case that does not recoil needs a weapon level
        // with a readied bullet.
        EXPECT_FALSE(Preview(GetParam().weaponLevel)->ActiveSelf()) << "the readied bullet is hidden";
    }
    // Thirteen frames after the call both kinds must be at rest.
    Frame(7);
    EXPECT_NEAR(t.LocalPosition().z, 0, 1e-4);
    EXPECT_NEAR(std::remainder(t.LocalEulerAngles().x, 360.0f), 0, 0.1);
}

INSTANTIATE_TEST_SUITE_P(Kinds, GunRecoil, ::testing::Values(RecoilCase{0, false}, RecoilCase{3, true}));

}  // namespace
}  // namespace epoch

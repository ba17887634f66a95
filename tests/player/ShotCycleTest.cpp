#include <gtest/gtest.h>

#include <cmath>

#include "player/ShotTrace.h"
#include "tests/player/WeaponFixture.h"

namespace epoch {
namespace {

using test::WeaponFixture;

// Records every shot the cycle reports.
struct RecordingShotTrace final : ShotTrace {
    struct Entry {
        long long frame;
        std::int32_t level;
        float head;
        std::uint64_t projectile;
    };
    std::vector<Entry> shots;
    void Shot(long long frame, std::int32_t level, float head, std::uint64_t projectile) override {
        shots.push_back({frame, level, head, projectile});
    }
};

class ShotCycleTest : public WeaponFixture {
protected:
    void SetUp() override {
        WeaponFixture::SetUp();
        trace = &static_cast<RecordingShotTrace&>(
            engine.Services().Add<ShotTrace>(std::make_unique<RecordingShotTrace>()));
    }
    RecordingShotTrace* trace = nullptr;
};

TEST_F(ShotCycleTest, TheWeaponFiresAtTheRhythmOfItsClipWithTheHeadSlotsPower) {
    startCapacity = 2;
    LoadLevelBase();
    Frame();
    slots[1]->SetFirstValue(4);
    StartGame();
    Frame(360);  // 6 s
    // A shot every release point (0.2 s into the 0.4 s clip at fire rate 1) plus the
    // 0.25 s wait: 0.45 s, give or take a frame of the order reaching the animator.
    const double expected = 6.0 / 0.45;
    EXPECT_LE(std::abs(static_cast<double>(trace->shots.size()) - expected), 1.0) << trace->shots.size();
    ASSERT_GE(trace->shots.size(), 5u);
    // The ring turns one slot per shot: slot 1 comes to the head for the second shot.
    EXPECT_FLOAT_EQ(trace->shots[0].head, 1);
    EXPECT_FLOAT_EQ(trace->shots[1].head, 4);
    EXPECT_FLOAT_EQ(trace->shots[2].head, 1);
    EXPECT_FLOAT_EQ(trace->shots[4].head, 1);
    EXPECT_FLOAT_EQ(trace->shots[5].head, 4);
    // Flights of 25 / 30 = 0.83 s need two projectiles at most: the two made
    // before the first frame, and none in play.
    EXPECT_EQ(pool->ThrowablePool->CountAll(), 2u);
    EXPECT_EQ(log.CountErrors(), 0u);
}

TEST_F(ShotCycleTest, AFireRateOfZeroOrBelowSlowsTheWeaponButNeverStallsIt) {
    LoadLevelBase();
    Frame();
    Game().playerData.firerate = -2;  // a gate run far below zero
    shots->FireRateUpgraded();
    EXPECT_FLOAT_EQ(shots->fireRate, -2) << "the rate itself stays unclamped";
    StartGame();
    Frame(600);  // 10 s: at a tenth of the speed the release point comes after 2 s
    EXPECT_GE(trace->shots.size(), 3u);
}

TEST_F(ShotCycleTest, AProjectileFliesTheRangeAtTheProjectileSpeedAndComesBackWithoutAPulse) {
    LoadLevelBase();
    Frame();
    Game().basePlayerSpeed = 0;
    Game().baseProjectileSpeed = 50;
    Throwable* t = shooter->Shoot(3, 25, 50);
    ASSERT_NE(t, nullptr);
    EXPECT_FALSE(t->InPool);
    EXPECT_FLOAT_EQ(t->damage, 3);
    EXPECT_TRUE(t->Object().ActiveSelf());
    EXPECT_TRUE(t->bulletMeshes[0].Get()->ActiveSelf()) << "the bullet of weapon level 0";
    EXPECT_FLOAT_EQ(t->GetTransform().Position().z, 0) << "at the muzzle";
    Frame();
    EXPECT_FLOAT_EQ(t->GetTransform().Position().z, 0) << "the flight moves from the next frame on";
    Frame(15);  // 0.25 s of flight
    EXPECT_NEAR(t->GetTransform().Position().z, 12.5f, 0.5f);
    Frame(15);
    EXPECT_TRUE(t->InPool);
    EXPECT_FALSE(t->Object().ActiveSelf());
    EXPECT_NEAR(t->GetTransform().Position().z, 25, 1e-3);
    EXPECT_EQ(pool->ThrowablePool->CountFree(), 1u);
    EXPECT_TRUE(haptics->Pulses().empty());
    Frame();
    EXPECT_EQ(pool->InactiveCount, 1);
    EXPECT_EQ(pool->ActiveCount, 0);
    EXPECT_EQ(shooter->Shoot(1, 25, 50), t) << "the pool hands the same projectile out again";
}

TEST_F(ShotCycleTest, AnEarlyEndPulsesOnceAndAProjectileIsFreeOnceWhateverEndsItAgain) {
    LoadLevelBase();
    Frame();
    Throwable* t = shooter->Shoot(1, 25, 50);
    Frame(5);
    t->DestroyThrowable();
    t->DestroyThrowable();  // a second contact in the same step
    EXPECT_FALSE(t->Object().ActiveSelf());
    EXPECT_EQ(haptics->Pulses().size(), 1u);
    Frame(60);                          // the flight's completion never fires
    pool->ReturnObjectToPool(t, pool);  // a late return
    EXPECT_EQ(pool->ThrowablePool->CountFree(), 1u);
    // Two later shots get two projectiles.
    Throwable* a = shooter->Shoot(1, 25, 50);
    Throwable* b = shooter->Shoot(1, 25, 50);
    EXPECT_NE(a, b);
    EXPECT_EQ(log.CountErrors(), 0u);
}

TEST_F(ShotCycleTest, ProjectilesOfAnotherPoolAreLeftAloneAndAFullPoolDiscards) {
    maxCapacity = 1;
    LoadLevelBase();
    Frame();
    Throwable* a = shooter->Shoot(1, 25, 50);
    Throwable* b = shooter->Shoot(1, 25, 50);
    SceneObject* other = engine.GetWorld().CreateObject("Other Pool");
    auto* otherPool = other->AddComponent<ThrowablePoolManager>();
    pool->ReturnObjectToPool(a, otherPool);
    EXPECT_FALSE(a->InPool);
    a->DestroyThrowable();
    const std::string name = b->Object().Name();
    b->DestroyThrowable();
    EXPECT_TRUE(log.Contains(name + " destroyed because max number of objects reached."));
    Frame();
    EXPECT_EQ(pool->ThrowablePool->CountFree(), 1u);
}

TEST_F(ShotCycleTest, AStopDuringTheWaitCancelsTheOrderAndTheNextStartOrdersAgain) {
    LoadLevelBase();
    Frame();
    StartGame();
    while (trace->shots.empty()) Frame();
    StopGame();
    Frame(60);
    EXPECT_EQ(trace->shots.size(), 1u);
    StartGame();
    Frame(60);
    EXPECT_GE(trace->shots.size(), 2u);
}

class ShotWithoutRack : public WeaponFixture {};

TEST_F(ShotWithoutRack, AnEmptyRackGivesShotsOfPowerZero) {
    withRack = false;
    LoadLevelBase();
    Frame();
    Game().baseProjectileSpeed = 10;
    StartGame();
    Frame(20);
    ASSERT_EQ(pool->ThrowablePool->CountTaken(), 1u);
    Throwable* t = pool->Take();
    EXPECT_FLOAT_EQ(t->damage, 0);
}

}  // namespace
}  // namespace epoch

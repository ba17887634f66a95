#include <gtest/gtest.h>

#include "testing/AllocationCounter.h"
#include "tests/player/WeaponFixture.h"

namespace epoch {
namespace {

using test::WeaponFixture;

class ShotAllocationTest : public WeaponFixture {};

// Once the pool holds what the flight time needs, shooting, flying, returning and
// turning the rack take nothing from the heap.
TEST_F(ShotAllocationTest, TheShotCycleInTheSteadyStateAllocatesNothing) {
    LoadLevelBase();
    Frame();
    Game().playerData.firerate = 3;
    shots->FireRateUpgraded();
    StartGame();
    Frame(600);
    const std::size_t pooled = pool->ThrowablePool->CountAll();
    const std::size_t before = AllocationCounter::Count();
    Frame(600);
    EXPECT_EQ(AllocationCounter::Count() - before, 0u);
    EXPECT_EQ(pool->ThrowablePool->CountAll(), pooled) << "the pool did not grow";
    EXPECT_GE(pooled, 2u);
}

}  // namespace
}  // namespace epoch

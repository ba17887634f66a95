/*
 * Checks how the bullet rack gets, changes and shows the damage values of its four slots. A
 * typical test stores a record if it needs one, loads the level and steps a frame so that the
 * components have started, then acts through event channels, portals or a pickup. SetFirstValue
 * puts a slot at a chosen value without touching the rack's AllDamages, so the tests can tell the
 * two apart. Timed effects are checked by stepping a fixed number of frames.
 */
#include <gtest/gtest.h>

#include "platform/physics/BoxCollider.h"
#include "platform/physics/Collider.h"
#include "player/CollectableBullet.h"
#include "tests/player/WeaponFixture.h"

namespace epoch {
namespace {

using test::WeaponFixture;

class BulletRackTest : public WeaponFixture {
protected:
    // Call it before LoadLevelBase: the rack takes its starting values from the stored record.
    void StoreRecord(std::int32_t age, std::int32_t index, std::int32_t multiplier) {
        PlayerData record;
        record.level = 1;
        record.currentAgeIndex = age;
        record.upgradeBulletIndex = index;
        record.upgradeBulletMultiplier = multiplier;
        ASSERT_TRUE(saveStore->Save(Constants::PLAYER_DATA_KEY, record));
    }
    // A pickup at the origin with the given count, its bullet as child 0.
    CollectableBullet* Pickup(int count) {
        World& world = engine.GetWorld();
        SceneObject* root = world.CreateObject("Pickup");
        SceneObject* bullet = world.CreateObject("Bullet", root);
        // The bullet gets one child for each weapon level, named as BulletHolder names them.
        for (int level = 0; level < kWeaponLevels; ++level)
            world.CreateObject(BulletHolder::BulletName(level), bullet);
        world.CreateObject("Stand", root);
        world.CreateObject("Count", root)->AddComponent<TextLabel3D>();
        root->AddComponent<BoxCollider>(Vec3::Zero(), Vec3::One(), true);
        auto* pickup = root->AddComponent<CollectableBullet>();
        pickup->health = count;
        return pickup;
    }
    // Runs the rack through the pickup: its trigger meets the pickup's volume.
    void RunThrough(CollectableBullet& pickup) {
        // Each call adds another collider to the rack, so call it once in a test; to meet the
        // pickup again, move the pickup.
        rack->Object().AddComponent<BoxCollider>(Vec3::Zero(), Vec3::One(), true);
        pickup.GetTransform().SetPosition(rack->GetTransform().Position());
        Frame();
    }
};

// The index counts purchases in the current cycle and the multiplier starts at 1 for the first
// cycle; values holds the expected damage in slot order.
struct StartValues {
    std::int32_t age, index, multiplier;
    std::vector<float> values;
};

class RackStart : public BulletRackTest, public ::testing::WithParamInterface<StartValues> {};

// The expected values follow 1 + age + 0.5 for each closed cycle, plus 0.5 for the slots already
// bought in this one. Age 1, index 1, multiplier 3 gives 1 + 1 + 2 * 0.5 = 3, and slot 0 gets 3.5.
TEST_P(RackStart, SlotValuesComeFromTheCycleOfPurchasesAndTheAge) {
    const StartValues& c = GetParam();
    StoreRecord(c.age, c.index, c.multiplier);
    LoadLevelBase();
    Frame();
    EXPECT_EQ(SlotValues(), c.values);
    EXPECT_EQ(rack->AllDamages, c.values);
    EXPECT_EQ(slots[0]->levelText.Get()->text, BulletSwitch::ValueText(c.values[0]));
}

INSTANTIATE_TEST_SUITE_P(Records, RackStart,
                         ::testing::Values(StartValues{0, 0, 1, {1, 1, 1, 1}},
                                           StartValues{2, 0, 1, {3, 3, 3, 3}},
                                           StartValues{0, 2, 2, {2, 2, 1.5f, 1.5f}},
                                           StartValues{1, 1, 3, {3.5f, 3, 3, 3}}));

TEST_F(BulletRackTest, ValuesShowInTheGeneralNumberFormat) {
    EXPECT_EQ(BulletSwitch::ValueText(1.5f), "1.5");
    EXPECT_EQ(BulletSwitch::ValueText(2), "2");
    EXPECT_EQ(BulletSwitch::ValueText(12.25f), "12.25");
}

TEST_F(BulletRackTest, EveryFourthPurchaseOfFourSlotsClosesACycleAndTheRecordKeepsIt) {
    LoadLevelBase();
    Frame();
    auto& bought = ChannelsOf<UpgradeButtonControllerChannels>(engine).OnBulletPowerUpgraded;
    // Three purchases raise slots 0 to 2 by 0.5 each; slot 3 waits for the fourth.
    for (int level = 2; level <= 4; ++level) bought.Raise(level);
    EXPECT_EQ(SlotValues(), (std::vector<float>{1.5f, 1.5f, 1.5f, 1}));
    bought.Raise(5);
    EXPECT_EQ(SlotValues(), (std::vector<float>{1.5f, 1.5f, 1.5f, 1.5f}));
    // The fourth purchase wraps the index to 0 and raises the multiplier from 1 to 2, and the
    // saved record must show the same pair.
    EXPECT_EQ(rack->upgradedBulletIndex, 0);
    EXPECT_EQ(rack->upgradeBulletMultiplier, 2);
    PlayerData stored;
    ASSERT_TRUE(saveStore->Load(Constants::PLAYER_DATA_KEY, stored));
    EXPECT_EQ(stored.upgradeBulletIndex, 0);
    EXPECT_EQ(stored.upgradeBulletMultiplier, 2);
    // The next cycle begins at slot 0 again: 1.5 + 0.5 = 2.
    bought.Raise(6);
    EXPECT_FLOAT_EQ(slots[0]->DamageLevel, 2);
}

// The first portal leads to age 1 and the second to age 2, so slot 0 goes 2 + 1 = 3, then 3 + 2 =
// 5.
TEST_F(BulletRackTest, EachPortalAddsTheAgeItLeadsTo) {
    LoadLevelBase();
    Frame();
    slots[0]->SetFirstValue(2);
    PassPortal();
    EXPECT_FLOAT_EQ(slots[0]->DamageLevel, 3);
    PassPortal();
    EXPECT_FLOAT_EQ(slots[0]->DamageLevel, 5);
    // AllDamages began at 1 and would be 4 if it merely added the ages; 5 shows that a portal
    // brings it into line with the slot.
    EXPECT_FLOAT_EQ(rack->AllDamages[0], 5);
}

TEST_F(BulletRackTest, TheWeakestSlotIsTheLowestIndexAmongEqualsAndOnlyIfBelowTheCount) {
    LoadLevelBase();
    Frame();
    slots[0]->SetFirstValue(3);
    slots[1]->SetFirstValue(2);
    slots[2]->SetFirstValue(4);
    slots[3]->SetFirstValue(2);
    // The values are 3, 2, 4, 2, so slots 1 and 3 tie for the lowest and slot 1 wins. A count of 2
    // is not above that 2, hence -1.
    EXPECT_EQ(rack->BiggerThan(5), 1);
    EXPECT_EQ(rack->BiggerThan(2), -1);
    EXPECT_EQ(rack->BiggerThan(3), 1);
}

struct PickupCase {
    int count;
    float weakest;
    const char* outcome;  // "collected", "shrinks", "stays"
};

class PickupMeetsRack : public BulletRackTest, public ::testing::WithParamInterface<PickupCase> {};

TEST_P(PickupMeetsRack, IsCollectedIntoTheWeakestSlotShrinksAwayOrStays) {
    const PickupCase& c = GetParam();
    LoadLevelBase();
    Frame();
    // With the others at 9, slot 2 is the weakest in each case.
    for (BulletSwitch* slot : slots) slot->SetFirstValue(9);
    slots[2]->SetFirstValue(c.weakest);
    CollectableBullet* pickup = Pickup(c.count);
    SceneObject* bullet = pickup->Object().Child(0);
    Frame();
    RunThrough(*pickup);
    // 40 frames are two thirds of a second, enough for the jump and the shrinking to finish.
    Frame(40);
    // Made a std::string so that == compares the text, not two pointers.
    const std::string outcome = std::string(c.outcome);
    if (outcome == "collected") {
        EXPECT_FLOAT_EQ(slots[2]->DamageLevel, static_cast<float>(c.count));
        EXPECT_EQ(bullet->Parent(), slots[2]->Object().Parent()) << "the bullet jumped onto the slot's node";
        EXPECT_FALSE(bullet->ActiveSelf());
        EXPECT_FALSE(pickup->standObject.Get()->ActiveSelf());
        EXPECT_FLOAT_EQ(rack->AllDamages[2], 1) << "a collection does not change the value the rack gave";
    } else {
        EXPECT_FLOAT_EQ(slots[2]->DamageLevel, c.weakest);
        EXPECT_EQ(bullet->Parent(), &pickup->Object());
    }
    // A collected pickup also ends at scale 0; only the one that stays keeps its size.
    const float scale = pickup->GetTransform().LocalScale().x;
    if (outcome == "stays")
        EXPECT_FLOAT_EQ(scale, 1);
    else
        EXPECT_FLOAT_EQ(scale, 0);
}

// A count of 5 against a 5 is no gain, so the pickup shrinks; against 4.5 it is collected. A count
// of 1 stays in place although 0.5 is lower.
INSTANTIATE_TEST_SUITE_P(Counts, PickupMeetsRack,
                         ::testing::Values(PickupCase{5, 5, "shrinks"}, PickupCase{5, 4.5f, "collected"},
                                           PickupCase{1, 0.5f, "stays"}));

TEST_F(BulletRackTest, ACollectedPickupIsHandledOnceEvenIfTheRackMeetsItAgain) {
    LoadLevelBase();
    Frame();
    // Both slots are below 6. The first contact takes slot 1, the weaker; a second contact handled
    // by mistake would show in slot 3.
    slots[1]->SetFirstValue(0.5f);
    slots[3]->SetFirstValue(0.75f);
    CollectableBullet* pickup = Pickup(6);
    Frame();
    RunThrough(*pickup);
    // The collider is switched off on the first contact, which keeps the return below from
    // counting.
    EXPECT_FALSE(pickup->Object().GetComponent<Collider>()->Enabled());
    // The rack leaves and comes back before the jump is over.
    pickup->GetTransform().SetPosition({100, 0, 0});
    Frame();
    pickup->GetTransform().SetPosition(rack->GetTransform().Position());
    Frame(40);
    EXPECT_FLOAT_EQ(slots[1]->DamageLevel, 6);
    EXPECT_FLOAT_EQ(slots[3]->DamageLevel, 0.75f) << "a second slot is not replaced";
}

TEST_F(BulletRackTest, ShotsRaiseAPickupsCountByTheWholePartOfTheirDamageAndBounceIt) {
    LoadLevelBase();
    Frame();
    CollectableBullet* pickup = Pickup(3);
    Frame();
    // 1.9 adds its whole part, 3 + 1 = 4, while the 0.9 that follows adds 0 and leaves the count
    // alone.
    pickup->GetDamage(1.9f);
    EXPECT_EQ(pickup->health, 4);
    EXPECT_EQ(pickup->_countText.Get()->text, "4");
    pickup->GetDamage(0.9f);
    EXPECT_EQ(pickup->health, 4);
    Frame(6);
    // The bullet swells to 2.6 after 0.1 s and is back at 2.4 after 0.2 s; two hits in the same
    // frame do not stack their swelling.
    EXPECT_NEAR(pickup->Object().Child(0)->GetTransform().LocalScale().x, 2.6f, 0.01f);
    Frame(6);
    EXPECT_NEAR(pickup->Object().Child(0)->GetTransform().LocalScale().x, 2.4f, 0.01f);
}

// The nodes keep their places and the slots change parents: after one shot slot 1 hangs under the
// head node and slot 0 goes to the last place.
TEST_F(BulletRackTest, EveryShotTurnsTheRingOneNodeAndTheHeadGoesToTheBack) {
    LoadLevelBase();
    Frame();
    SceneObject* head = slots[0]->Object().Parent();
    ASSERT_TRUE(head->GetComponent<NodeMovement>()->IsFirst);
    // Distinct values 1 to 4 make the head's value tell which slot is at the front.
    for (std::size_t i = 0; i < slots.size(); ++i) slots[i]->SetFirstValue(static_cast<float>(i + 1));
    EXPECT_FLOAT_EQ(rack->GetHeadOfQueue(), 1);
    InGameEventController::Events(engine).OnSwitchAllDamages.Raise();
    EXPECT_FLOAT_EQ(rack->GetHeadOfQueue(), 2);
    EXPECT_EQ(slots[1]->Object().Parent(), head);
    EXPECT_FLOAT_EQ(slots[0]->GetTransform().LocalScale().x, 0) << "it pops up at the back";
    Frame(7);
    EXPECT_NEAR(slots[0]->GetTransform().LocalScale().x, slots[0]->firstScale, 1e-4);
    EXPECT_NEAR(slots[1]->GetTransform().LocalPosition().y, 0, 1e-4) << "the others slide onto their node";
}

TEST_F(BulletRackTest, TheFloatingLabelShowsOnRefreshesAfterTheFirstFrameOnly) {
    LoadLevelBase();
    Frame();
    SceneObject* floating = slots[0]->damageText.Get();
    EXPECT_FALSE(floating->ActiveSelf());
    // The weapon level must change before the event is raised, because the refresh picks the mesh
    // for the level it finds: mesh 1 on, mesh 0 off.
    Game().GunLevelAdditional();
    InGameEventController::Events(engine).OnCheckpointWeaponChange.Raise();
    EXPECT_TRUE(floating->ActiveSelf());
    EXPECT_TRUE(slots[0]->bulletMeshes[1].Get()->ActiveSelf());
    EXPECT_FALSE(slots[0]->bulletMeshes[0].Get()->ActiveSelf());
    // After 125 frames, a little over two seconds, the label is hidden and back at its resting
    // height and scale, ready to be shown again.
    Frame(125);
    EXPECT_FALSE(floating->ActiveSelf());
    EXPECT_NEAR(floating->GetTransform().LocalPosition().y, 1, 1e-4);
    EXPECT_NEAR(floating->GetTransform().LocalScale().x, 0.31f, 1e-4);
}

TEST_F(BulletRackTest, ANodeFollowsOnlyTheConnectedNodesXAtSixteenPerSecond) {
    LoadLevelBase();
    Frame();
    SceneObject* leader = engine.GetWorld().CreateObject("Leader");
    // The leader also differs in y and z, so copying either axis would show.
    leader->GetTransform().SetPosition({6, 9, 9});
    auto* node = slots[1]->Object().Parent()->GetComponent<NodeMovement>();
    node->connectedNode = ObjectHandle(leader);
    node->Follow = true;
    const Vec3 before = node->GetTransform().Position();
    Frame();
    const Vec3 after = node->GetTransform().Position();
    // One frame covers 16 / 60 of the remaining distance, so a node at x = 0 would move 1.6
    // towards 6.
    EXPECT_NEAR(after.x, before.x + (6 - before.x) * 16.0f / 60.0f, 1e-4);
    EXPECT_FLOAT_EQ(after.y, before.y);
    EXPECT_FLOAT_EQ(after.z, before.z);
}

}  // namespace
}  // namespace epoch

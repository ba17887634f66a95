/*
 * Checks that the player rig is put together and bound to the level: its place in the hierarchy,
 * the track it follows, and what happens when the layout has no track. Tests that need another
 * setting change the fixture's layouts or build step before Load.
 */
#include <gtest/gtest.h>

#include "tests/player/PlayerRigFixture.h"

namespace epoch {
namespace {

using test::PlayerRigFixture;

class PlayerRigTest : public PlayerRigFixture {};

TEST_F(PlayerRigTest, ThePlayerRidesUnderPlayerParentWithItsAnchors) {
    Load();
    SceneObject* parent = engine.GetWorld().FindByName("Player Parent");
    ASSERT_NE(parent, nullptr);
    SceneObject* player = engine.GetWorld().FindWithTag("Player");
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(player->Parent(), parent);
    EXPECT_EQ(Player().GetFollower(), parent->GetComponent<PathFollower>());
    for (const char* child : {"Weapon", "Player Trigger", "LeftHand"})
        EXPECT_NE(player->FindChild(child), nullptr) << child;
    EXPECT_EQ(log.CountErrors(), 0u);
}

TEST_F(PlayerRigTest, TheFollowerRunsOnTheSpawnedLayoutsTrackWhereverTheLayoutIs) {
    // A copy of the fixture's step is captured; a reference to extraBuild would make the new step
    // call itself without end.
    auto build = extraBuild;
    extraBuild = [build](Engine& e) {
        // Moved before the rig is built and away from the origin, so a follower that ignored the
        // layout's placement would start at 0, 0 and fail.
        e.GetWorld().FindByName("GameController")->GetTransform().SetPosition({5, 0, 10});
        build(e);
    };
    Load();
    SceneObject* parent = engine.GetWorld().FindByName("Player Parent");
    EXPECT_EQ(Follower().origin.Get(), Levels().CurrentLevel() ? &Levels().CurrentLevel()->Object() : nullptr)
        << "the spawned layout, not the level manager's offset copy";
    Vec3 start = parent->GetTransform().Position();
    EXPECT_NEAR(start.x, 5, 1e-4);
    EXPECT_NEAR(start.z, 10, 1e-4);
    Play();
    Frame(60);
    Vec3 later = parent->GetTransform().Position();
    EXPECT_NEAR(later.x, 5, 1e-4);
    // One second at speed 10 leads from z 10 to 20. The tolerance of 0.2 covers a single frame,
    // about 0.17 units.
    EXPECT_NEAR(later.z, 10 + kSpeed * 60 * kDt, 0.2);
}

TEST_F(PlayerRigTest, ALayoutWithoutATrackIsLoggedAndSteeringStillWorks) {
    layouts = {MakeLayout("Trackless", 0)};
    Load();
    EXPECT_TRUE(log.ContainsError("Level layout \"Trackless\" has no track; the run stays where it is"));
    Play();
    pointer.Press(500, 300);
    Frame();
    pointer.MoveTo(550, 300);
    Frame();
    // The drag of 50 pixels gives its usual 1 unit, so steering does not depend on a path.
    EXPECT_NEAR(X(), 1, 1e-5);
}

}  // namespace
}  // namespace epoch

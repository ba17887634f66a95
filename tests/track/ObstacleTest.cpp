/*
 * Checks obstacles on the track and at the level's end: losing health, the label, growth with the
 * level, and what happens when one breaks. A test adds the component, sets its fields and then
 * runs a frame, in which the obstacle starts and derives its health and label from them. Hits go
 * straight to DecreaseHealth, and the results are read from the label, the collider, the scales
 * and the trace lines in the log. Track obstacles shrink when broken, while level-end obstacles
 * tip over and pay.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/physics/BoxCollider.h"
#include "platform/render/ParticleEffect.h"
#include "platform/render/TextLabel3D.h"
#include "tests/track/TargetFixture.h"
#include "track/EndGameObstacleController.h"
#include "track/GameObstacleController.h"

namespace epoch {
namespace {

class ObstacleTest : public test::TargetFixture {
protected:
    template <class T>
    T* Obstacle(float health, SceneObject* parent = nullptr, bool withLabel = true) {
        // The obstacle comes back before its start has run, so a test can still change its fields;
        // they take effect with the next frame.
        SceneObject* body = Body("Block", withLabel);
        if (parent) body->SetParent(parent, true);
        auto* obstacle = body->AddComponent<T>();
        obstacle->maxHealth = health;
        return obstacle;
    }
    // Needs an obstacle with a label, since the handle is read without a check.
    static std::string Label(const ObstacleController& obstacle) { return obstacle.healthText.Get()->text; }
    static bool Hittable(const ObstacleController& obstacle) {
        return obstacle.Object().GetComponent<BoxCollider>()->Enabled();
    }
};

TEST_F(ObstacleTest, ATrackObstacleBrokenByOneShotShowsZeroLosesItsVolumesAndShrinksWithItsTaggedParent) {
    StartPlaying();
    SceneObject* group = engine.GetWorld().CreateObject("Group");
    // The tag decides whether the parent shrinks along with the broken obstacle; the untagged
    // holder in the next test keeps its scale.
    group->SetTag("Obstacle");
    auto* obstacle = Obstacle<GameObstacleController>(3, group);
    Frames(1);
    EXPECT_EQ(Label(*obstacle), "3");

    // 3 - 5 would be -2 and is held at 0, which is also what the label and the trace line show.
    obstacle->DecreaseHealth(5);

    EXPECT_FLOAT_EQ(obstacle->currentHealth, 0) << "health never goes below 0";
    EXPECT_EQ(Label(*obstacle), "0");
    EXPECT_FALSE(Hittable(*obstacle));
    Seconds(0.2f);
    EXPECT_GT(obstacle->GetTransform().LocalScale().x, 0.01f) << "still shrinking";
    // Together with the wait above this makes 0.45 s, by which time the shrinking has to be over.
    Seconds(0.25f);
    EXPECT_NEAR(obstacle->GetTransform().LocalScale().x, 0.001f, 1e-6);
    EXPECT_NEAR(group->GetTransform().LocalScale().y, 0.001f, 1e-6);
    EXPECT_FALSE(obstacle->Object().IsDestroyed()) << "broken obstacles stay, tiny";
    EXPECT_TRUE(log.Contains("targets: hit \"Group/Block\" health 3 -> 0"));
    EXPECT_TRUE(log.Contains("targets: break \"Group/Block\""));
}

TEST_F(ObstacleTest, AnUntaggedParentStaysAndPartialHitsCountDown) {
    StartPlaying();
    SceneObject* holder = engine.GetWorld().CreateObject("Holder");
    auto* obstacle = Obstacle<GameObstacleController>(10, holder);
    Frames(1);
    obstacle->DecreaseHealth(2.5f);
    EXPECT_EQ(Label(*obstacle), "7.5");
    EXPECT_TRUE(Hittable(*obstacle));
    // 10 - 2.5 - 7.5 is exactly 0, and reaching zero is enough to break.
    obstacle->DecreaseHealth(7.5f);
    Seconds(0.5f);
    EXPECT_NEAR(obstacle->GetTransform().LocalScale().x, 0.001f, 1e-6);
    EXPECT_FLOAT_EQ(holder->GetTransform().LocalScale().x, 1);
}

TEST_F(ObstacleTest, AHitThatLeavesHealthShakesTheBlockAndTheBreakCrumblesIt) {
    StartPlaying();
    auto* obstacle = Obstacle<GameObstacleController>(3);
    auto* crumble =
        engine.GetWorld().CreateObject("Crumble Effect", &obstacle->Object())->AddComponent<ParticleEffect>();
    crumble->burst.count = 10;
    Frames(1);
    // The shake scales this child and not the obstacle's own transform, so it does not get in the
    // way of the shrinking.
    SceneObject* look = obstacle->Object().FirstChild();
    obstacle->DecreaseHealth(1);
    Frames(4);
    EXPECT_GT(look->GetTransform().LocalScale().x, 1.03f) << "the block swells";
    Seconds(0.2f);
    EXPECT_FLOAT_EQ(look->GetTransform().LocalScale().x, 1) << "and settles";
    EXPECT_FALSE(crumble->IsPlaying());
    // 3 - 1 - 2 = 0, so this hit breaks the block, and the crumble effect plays where the first
    // hit left it still.
    obstacle->DecreaseHealth(2);
    Frames(1);
    EXPECT_TRUE(crumble->IsPlaying());
}

TEST_F(ObstacleTest, ABrokenObstacleIgnoresLaterHits) {
    StartPlaying();
    auto* obstacle = Obstacle<GameObstacleController>(1);
    Frames(1);
    obstacle->DecreaseHealth(1);
    obstacle->DecreaseHealth(1);
    EXPECT_EQ(TraceLines("break"), 1u);
    // The second hit leaves no trace line at all, so it is dropped before the health is touched.
    EXPECT_EQ(TraceLines("hit"), 1u);
}

TEST_F(ObstacleTest, AnImmuneObstacleIgnoresEveryLoss) {
    StartPlaying();
    auto* obstacle = Obstacle<GameObstacleController>(2);
    obstacle->isObstacleImmune = true;
    Frames(1);
    obstacle->DecreaseHealth(1);  // the player's contact
    obstacle->DecreaseHealth(50);
    EXPECT_FLOAT_EQ(obstacle->currentHealth, 2);
    EXPECT_EQ(Label(*obstacle), "2");
    EXPECT_TRUE(Hittable(*obstacle));
}

TEST_F(ObstacleTest, TheLabelUsesTheCounterFormatAndStaysWhenNotFollowingTheHealth) {
    StartPlaying();
    auto* obstacle = Obstacle<GameObstacleController>(1500);
    Frames(1);
    EXPECT_EQ(Label(*obstacle), "1.5K");
    auto* quiet = Obstacle<GameObstacleController>(4);
    // Set before the first frame, because the start would otherwise replace the authored text.
    quiet->showHealthText = false;
    Frames(1);
    quiet->DecreaseHealth(1);
    EXPECT_EQ(Label(*quiet), "authored");
    EXPECT_FLOAT_EQ(quiet->currentHealth, 3);
}

TEST_F(ObstacleTest, AMissingLabelIsReportedEachTimeItWouldChange) {
    StartPlaying();
    auto* obstacle = Obstacle<GameObstacleController>(3, nullptr, false);
    Frames(1);
    obstacle->DecreaseHealth(1);
    // The subject's text, a space, then the empty message.
    const std::string line = "Health text of object Block is not assigned. ";
    std::size_t reports = 0;
    for (const auto& entry : log.Entries())
        if (entry.line == line) ++reports;
    // The lines are compared whole, so the count covers this exact message. The missing label must
    // not stop the health from changing.
    EXPECT_EQ(reports, 2u) << "once at the start, once at the hit";
    EXPECT_FLOAT_EQ(obstacle->currentHealth, 2) << "the obstacle works on";
}

// The expected health is authored + authored * level / divisor, worked out with fractions: 10 + 10
// * 1 / 4 = 12.5 and 10 + 10 * 10 / 4 = 35. Whole-number division would lose the quarter at level
// 1 and give 10. A divisor of 0 keeps the authored health.
struct GrowthCase {
    const char* name;
    bool grows;
    int level;
    float authored;
    int divisor;
    float expected;
    std::string label;
};

class ObstacleGrowth : public ObstacleTest, public ::testing::WithParamInterface<GrowthCase> {};

TEST_P(ObstacleGrowth, HealthGrowsWithTheLevelNumberAsARealRatio) {
    const GrowthCase& c = GetParam();
    StartPlaying();
    // The level has to be set before the frame below, in which the obstacle grows its health.
    Game().playerData.level = c.level;
    auto* obstacle = Obstacle<GameObstacleController>(c.authored);
    obstacle->shouldIncreaseHealthPerLevel = c.grows;
    obstacle->numOfIncreasePerHealth = c.divisor;
    Frames(1);
    EXPECT_FLOAT_EQ(obstacle->maxHealth, c.expected);
    EXPECT_FLOAT_EQ(obstacle->currentHealth, c.expected);
    EXPECT_EQ(Label(*obstacle), c.label);
}

// The name of each case becomes part of the test name, so it must be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(
    Cases, ObstacleGrowth,
    ::testing::Values(
        GrowthCase{"Level1", true, 1, 10, 4, 12.5f, "12.5"}, GrowthCase{"Level2", true, 2, 10, 4, 15, "15"},
        GrowthCase{"Level4", true, 4, 10, 4, 20, "20"}, GrowthCase{"Level10", true, 10, 10, 4, 35, "35"},
        GrowthCase{"HalfHealth", true, 1, 2, 4, 2.5f, "2.5"}, GrowthCase{"Off", false, 10, 10, 4, 10, "10"},
        GrowthCase{"ZeroDivisorKeepsTheAuthoredHealth", true, 10, 10, 0, 10, "10"}),
    [](const ::testing::TestParamInfo<GrowthCase>& testCase) { return std::string(testCase.param.name); });

TEST_F(ObstacleTest, AZeroDivisorIsReported) {
    StartPlaying();
    auto* obstacle = Obstacle<GameObstacleController>(10);
    obstacle->shouldIncreaseHealthPerLevel = true;
    obstacle->numOfIncreasePerHealth = 0;
    Frames(1);
    EXPECT_TRUE(log.ContainsError("numOfIncreasePerHealth of Block must be above 0"));
}

TEST_F(ObstacleTest, ALevelEndObstacleTipsOverPaysTwiceTheIncomeBankedAndLetsLaterShotsThrough) {
    upgrades.back()->upgradeValues = {3};  // income 3
    StartPlaying();
    auto* obstacle = Obstacle<EndGameObstacleController>(4);
    obstacle->isObstacleImmune = true;  // the run makes end obstacles hittable
    Frames(1);
    // The flag set above is cleared by the obstacle's own start, in the first frame.
    EXPECT_FALSE(obstacle->isObstacleImmune);
    SceneObject* look = obstacle->Object().FirstChild();

    obstacle->DecreaseHealth(3);
    EXPECT_EQ(Label(*obstacle), "1");
    // 4 - 3 leaves 1, and this hit takes it to 0. The third hit must not pay again, which the
    // single flight below confirms.
    obstacle->DecreaseHealth(3);
    obstacle->DecreaseHealth(3);  // a second shot of the same step reaches it too

    EXPECT_FALSE(Hittable(*obstacle));
    EXPECT_EQ(Label(*obstacle), "0");
    EXPECT_EQ(Top().FlightsInProgress(), 1u) << "one payment";
    EXPECT_FLOAT_EQ(Banked(), 0) << "credited when the image arrives";
    // Long enough for both the tipping by 90 degrees and the payment's flight.
    Seconds(0.6f);
    EXPECT_NEAR(look->GetTransform().LocalEulerAngles().x, 90, 0.01f);
    // Twice the income of 3. The sum goes to the bank and the stored total, while the session's
    // own count stays at 0.
    EXPECT_FLOAT_EQ(Banked(), 6);
    EXPECT_FLOAT_EQ(Stored().totalCollectable, 6);
    EXPECT_FLOAT_EQ(Session(), 0);
    EXPECT_FALSE(obstacle->Object().IsDestroyed());
    EXPECT_FLOAT_EQ(obstacle->GetTransform().LocalScale().x, 1) << "end obstacles tip, they do not shrink";
    EXPECT_TRUE(log.Contains("targets: pay \"Block\" 6 banked"));
}

TEST_F(ObstacleTest, ALevelEndObstacleAuthoredWithoutItsLabelKeepsTheAuthoredTextUntilItsFirstLoss) {
    StartPlaying();
    auto* obstacle = Obstacle<EndGameObstacleController>(5);
    obstacle->showHealthText = false;
    Frames(1);
    EXPECT_EQ(Label(*obstacle), "authored");
    EXPECT_TRUE(obstacle->showHealthText);
    // The first frame turned showHealthText on without touching the text, so this change is the
    // first to write the label.
    obstacle->ChangeHealth(12);  // the level-end builder
    EXPECT_EQ(Label(*obstacle), "12");
}

}  // namespace
}  // namespace epoch

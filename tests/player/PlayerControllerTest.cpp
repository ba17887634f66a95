/*
 * Checks the player's run along the track: the single game start per scene load, steering by the
 * finger's travel, and knockback along the path or in world space. The tests drive the real rig
 * through the fixture: they load the scene, switch the play screen on, step frames of 1/60 s, move
 * a scripted pointer and raise the start and stop events. They read back the follower's speed and
 * percent, the player's local x and the log, whose completion line tells that a knockback has
 * ended.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/scene/SceneObject.h"
#include "tests/player/PlayerRigFixture.h"

namespace epoch {
namespace {

using test::PlayerRigFixture;

class PlayerControllerTest : public PlayerRigFixture {
protected:
    // Counts the log lines equal to the completion message, over the whole test so far. The
    // comparison is exact, so a change of that wording in the controller leaves the count at zero.
    std::size_t KnockbacksDone() {
        std::size_t done = 0;
        for (const auto& entry : log.Entries())
            done += entry.line == "Player (PlayerController) Knockback done." ? 1 : 0;
        return done;
    }
    // Steps until the n-th knockback has completed (at most ten seconds).
    void FrameUntilKnockbacksDone(std::size_t n) {
        // The limit keeps a knockback that never ends from hanging the run. Reaching it is no
        // failure here, so the caller has to check the result.
        for (int i = 0; i < 600 && KnockbacksDone() < n; ++i) Frame();
    }
};

TEST_F(PlayerControllerTest, TheRunStartsOnceInTheFirstFrameOfPlayPerSceneLoad) {
    Load();
    Frame(30);
    EXPECT_EQ(gameStarts, 0) << "not on the start screen";
    EXPECT_FALSE(Player().isGameStarted);
    EXPECT_TRUE(Follower().Enabled()) << "enabled from the scene's start";
    EXPECT_EQ(Follower().FollowSpeed(), 0);
    EXPECT_EQ(Follower().Percent(), 0);

    Play();
    Frame();
    EXPECT_EQ(gameStarts, 1) << "no touch needed";
    EXPECT_TRUE(Player().isGameStarted);
    EXPECT_EQ(Follower().FollowSpeed(), kSpeed);
    Frame(60);
    EXPECT_EQ(gameStarts, 1);
    // Percent is a fraction from 0 to 1, so it is multiplied by the length of 1000 to get units.
    // Sixty frames at speed 10 are one second and 10 units; a frame is about 0.17 units, so the
    // tolerance forgives a frame or two at the start.
    EXPECT_NEAR(Follower().Percent() * trackLength, kSpeed * 60 * kDt, 0.5);

    // The counter lives in the fixture and not in the scene, so it carries on from 1 across this
    // load.
    LoadLevelBase();
    Frame(10);
    EXPECT_EQ(gameStarts, 1) << "a reload begins on the start screen";
    Play();
    Frame();
    EXPECT_EQ(gameStarts, 2) << "once more after a reload";
    Frame(10);
    EXPECT_EQ(gameStarts, 2);
}

TEST_F(PlayerControllerTest, NothingHappensOffThePlayScreenOrAfterTheGameStops) {
    Load();
    pointer.Press(500, 100);
    Frame();
    // If steering were active, these 100 pixels would move the player by 2 units.
    pointer.MoveTo(600, 100);
    Frame(5);
    EXPECT_EQ(X(), 0) << "no steering before play";

    Play();
    Frame();
    InGameEventController::Events(engine).OnGameStop.Raise();
    EXPECT_FALSE(Follower().Enabled());
    const double stoppedAt = Follower().Percent();
    pointer.MoveTo(650, 100);
    Frame(30);
    EXPECT_EQ(X(), 0) << "no steering after the stop";
    EXPECT_EQ(Follower().Percent(), stoppedAt);

    // Leaving the play screen before the restart separates two conditions: the start event alone
    // sets the follower going, while steering also needs the play screen.
    PlayScreen::SetCurrent(engine, false);
    InGameEventController::Events(engine).OnGameStart.Raise();
    pointer.MoveTo(700, 100);
    Frame(5);
    EXPECT_EQ(X(), 0) << "a restarted run on another screen does not steer";
    EXPECT_GT(Follower().Percent(), stoppedAt) << "but the follower runs again at its speed";
    EXPECT_EQ(Follower().FollowSpeed(), kSpeed);
}

// One pointer action per frame, then the expected local x.
struct SteerStep {
    enum Action { Press, Move, Release, Hold } action;
    // Screen position in pixels, not read for Release and Hold.
    float x = 0;
};
struct SteerCase {
    // Becomes the end of the test's name, so it must be unique and hold only letters, digits and
    // underscores.
    const char* name;
    std::vector<SteerStep> steps;
    float expectedX;
};

class Steering : public PlayerRigFixture, public ::testing::WithParamInterface<SteerCase> {};

TEST_P(Steering, MovesByTheFingersTravelWithinTheLimits) {
    Load();
    // Values other than zero in y and z would expose a steering step that overwrites the whole
    // position.
    Player().GetTransform().SetLocalPosition({0, 0.5f, 0.25f});
    Play();
    Frame();
    for (const SteerStep& step : GetParam().steps) {
        switch (step.action) {
            case SteerStep::Press:
                pointer.Press(step.x, 300);
                break;
            case SteerStep::Move:
                pointer.MoveTo(step.x, 300);
                break;
            case SteerStep::Release:
                pointer.Release();
                break;
            case SteerStep::Hold:
                break;
        }
        // Each action gets a frame of its own, so a press and the move after it are seen one after
        // the other.
        Frame();
    }
    const Vec3 local = Player().GetTransform().LocalPosition();
    EXPECT_NEAR(local.x, GetParam().expectedX, 1e-5);
    EXPECT_EQ(local.y, 0.5f) << "only x changes";
    EXPECT_EQ(local.z, 0.25f);
}

// Worked from the 50 pixels per unit: IncrementalOverFrames travels 25 + 25 - 10 = 40 pixels,
// which is 0.8. ClampedAtMax travels 500 pixels, 10 units, and stops at 3. BackFromMaxAtOnce then
// goes 50 pixels back and reaches 2, so the travel beyond the limit is dropped and not stored. In
// the release case the first drag gives 1, the jump from 550 to 900 counts for nothing, and 900 to
// 875 takes off 0.5.
INSTANTIATE_TEST_SUITE_P(
    Cases, Steering,
    ::testing::Values(
        // Sensitivity 2: 50 pixels make 1 unit.
        SteerCase{"PressFrameDoesNotMove", {{SteerStep::Press, 800}}, 0},
        SteerCase{"OneDrag", {{SteerStep::Press, 500}, {SteerStep::Move, 550}}, 1},
        SteerCase{
            "IncrementalOverFrames",
            {{SteerStep::Press, 500}, {SteerStep::Move, 525}, {SteerStep::Move, 550}, {SteerStep::Move, 540}},
            0.8f},
        SteerCase{"HoldingStillKeepsPlace",
                  {{SteerStep::Press, 500}, {SteerStep::Move, 550}, {SteerStep::Hold}},
                  1},
        SteerCase{"ClampedAtMax", {{SteerStep::Press, 100}, {SteerStep::Move, 600}}, 3},
        SteerCase{"BackFromMaxAtOnce",
                  {{SteerStep::Press, 100}, {SteerStep::Move, 600}, {SteerStep::Move, 550}},
                  2},
        SteerCase{"ClampedAtMin", {{SteerStep::Press, 600}, {SteerStep::Move, 100}}, -3},
        SteerCase{"ReleaseLeavesThePlayerAndTheNextPressStartsAfresh",
                  {{SteerStep::Press, 500},
                   {SteerStep::Move, 550},
                   {SteerStep::Release},
                   {SteerStep::Press, 900},
                   {SteerStep::Move, 875}},
                  0.5f}),
    [](const ::testing::TestParamInfo<SteerCase>& param) { return std::string(param.param.name); });

// A press that is already down when steering starts begins in that frame.
TEST_F(PlayerControllerTest, TheStartPressHeldIntoPlayDoesNotThrowThePlayer) {
    Load();
    // Measured from 0, a finger at 900 would mean 18 units of travel and throw the player to the
    // limit of 3.
    pointer.Press(900, 300);
    Frame(3);  // the start screen takes the press
    Play();
    Frame();
    EXPECT_EQ(X(), 0) << "measured from where the finger is, not from 0";
    pointer.MoveTo(950, 300);
    Frame();
    EXPECT_NEAR(X(), 1, 1e-5);
}

TEST_F(PlayerControllerTest, AFingerHeldThroughAStopDoesNotThrowThePlayer) {
    Load();
    Play();
    pointer.Press(500, 300);
    Frame();
    pointer.MoveTo(550, 300);
    Frame();
    ASSERT_NEAR(X(), 1, 1e-5);
    InGameEventController::Events(engine).OnGameStop.Raise();
    // These 450 pixels to the left are 9 units; replayed after the restart they would put the
    // player at the lower limit of -3.
    pointer.MoveTo(100, 300);
    Frame(20);
    InGameEventController::Events(engine).OnGameStart.Raise();
    Frame();
    EXPECT_NEAR(X(), 1, 1e-5) << "the travel while stopped is not replayed";
    // Counted from 100, where the finger was at the restart: 50 pixels, so x goes from 1 to 2.
    pointer.MoveTo(150, 300);
    Frame();
    EXPECT_NEAR(X(), 2, 1e-5);
}

// Knockback from a percent by a force over a time, and where it ends.
struct KnockbackCase {
    const char* name;
    double startPercent;
    float force;
    float time;
    // The start percent less force / 100, with the force held to 25 at most and the result to 0 at
    // least. For example 0.5 - 1.5 / 100 = 0.485, and a force of 80 from 0.6 ends at 0.6 - 0.25 =
    // 0.35.
    double expectedEnd;
    // Whether the cap is logged. That holds for a force of exactly 25 too, although its value does
    // not change.
    bool capped;
};

class Knockback : public PlayerRigFixture, public ::testing::WithParamInterface<KnockbackCase> {};

TEST_P(Knockback, GoesBackAlongThePathAndRestoresTheSpeedOnlyAtTheEnd) {
    const KnockbackCase& c = GetParam();
    Load();
    Play();
    // This frame starts the run and gives the follower its speed. Without it there would be no
    // speed for the knockback to take away and restore.
    Frame();
    Follower().SetPercent(c.startPercent);
    Player().KnockbackPlayer(c.force, c.time, true);
    EXPECT_EQ(Follower().FollowSpeed(), 0);
    const std::string capLine = "Player (PlayerController) Too much force for knockback. Setting it to 25f.";
    // Checked before any frame is stepped, so the cap must be applied within the call itself.
    EXPECT_EQ(log.Contains(capLine), c.capped);
    const std::string doneLine = "Player (PlayerController) Knockback done.";
    int frames = 0;
    while (!log.Contains(doneLine) && frames < 600) {
        EXPECT_EQ(Follower().FollowSpeed(), 0) << "frame " << frames;
        Frame();
        ++frames;
    }
    ASSERT_TRUE(log.Contains(doneLine));
    EXPECT_NEAR(frames * kDt, c.time, 2 * kDt);
    // One frame of running would add about 0.00017 to the percent, so this tolerance also shows
    // that no forward movement is mixed into the end position.
    EXPECT_NEAR(Follower().Percent(), c.expectedEnd, 1e-6);
    EXPECT_EQ(Follower().FollowSpeed(), kSpeed);
}

INSTANTIATE_TEST_SUITE_P(Cases, Knockback,
                         ::testing::Values(KnockbackCase{"ObstacleAtHalfway", 0.5, 1.5f, 1.0f, 0.485, false},
                                           KnockbackCase{"NeverBehindTheStart", 0.01, 1.5f, 0.3f, 0.0, false},
                                           KnockbackCase{"TwentyFiveIsCapped", 0.5, 25, 0.3f, 0.25, true},
                                           KnockbackCase{"JustBelowTheCap", 0.5, 24.9f, 0.3f, 0.251, false},
                                           KnockbackCase{"MoreIsCappedTo25", 0.6, 80, 0.3f, 0.35, true},
                                           KnockbackCase{"StickmanBullet", 0.3, 0.2f, 0.3f, 0.298, false}),
                         [](const ::testing::TestParamInfo<KnockbackCase>& param) {
                             return std::string(param.param.name);
                         });

TEST_F(PlayerControllerTest, KnockbackFiresNoPathMarksItJumpsOver) {
    Load();
    int fired = 0;
    // The mark at 0.49 lies between the start at 0.5 and the end at 0.485, so the knockback passes
    // over it. The run is not started in this test, so the follower does not cross the mark going
    // forwards.
    Follower().AddTrigger(0.49, [&fired](PathFollower&, const PathTrigger&) { ++fired; });
    Follower().SetPercent(0.5);
    Player().KnockbackPlayer(1.5f, 0.5f, true);
    FrameUntilKnockbacksDone(1);
    EXPECT_NEAR(Follower().Percent(), 0.485, 1e-6);
    EXPECT_EQ(fired, 0);
}

TEST_F(PlayerControllerTest, ASecondKnockbackRunsAlongsideAndEachCompletionRestoresTheSpeed) {
    Load();
    Play();
    Frame();
    Follower().SetPercent(0.5);
    Player().KnockbackPlayer(1.5f, 1.0f, true);
    Frame(30);
    // Taken just before the second call, because that knockback counts from here: it ends at p -
    // 0.015, while the first still heads for 0.485.
    const auto p = static_cast<float>(Follower().Percent());
    Player().KnockbackPlayer(1.5f, 1.0f, true);
    // The first knockback has a head start of 30 frames, so the second has about half a second
    // left when the first completes.
    FrameUntilKnockbacksDone(1);
    EXPECT_EQ(Follower().FollowSpeed(), kSpeed) << "restored while the second still runs";
    Frame();
    EXPECT_EQ(Follower().FollowSpeed(), kSpeed);
    EXPECT_LT(Follower().Percent(), p) << "the second tween still sets the percent";
    FrameUntilKnockbacksDone(2);
    EXPECT_EQ(KnockbacksDone(), 2u);
    EXPECT_NEAR(Follower().Percent(), p - 0.015f, 1e-6) << "the second tween set the last percent";
}

TEST_F(PlayerControllerTest, KnockbackOffThePathMovesWorldZAndLeavesTheSpeed) {
    Load();
    Play();
    Frame();
    // With the follower off, nothing else moves the player along z, and the change measured below
    // comes from the knockback alone.
    Follower().SetEnabled(false);
    const float z = Player().GetTransform().Position().z;
    // With false as the last argument the force is a signed distance in world units: -2 moves z by
    // -2. On the path a positive force goes backwards. The 0.25 s take 15 frames, so the 20
    // stepped next are enough.
    Player().KnockbackPlayer(-2, 0.25f, false);
    Frame(20);
    EXPECT_NEAR(Player().GetTransform().Position().z, z - 2, 1e-4);
    EXPECT_EQ(Follower().FollowSpeed(), kSpeed);
    EXPECT_TRUE(log.Contains("Player (PlayerController) Knockback done."));
}

}  // namespace
}  // namespace epoch

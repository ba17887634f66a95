#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "platform/path/PathFollowerCore.h"

namespace epoch {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// A follower on a straight 100-unit path with marks at 25 %, two at 50 % and one at the end,
// recording every mark and end it reports.
class PathFollowerCoreTest : public ::testing::Test {
protected:
    PathFollowerCoreTest() : follower(&path, &marks) {
        marks.Add(0.5, 2);
        marks.Add(0.25, 1);
        marks.Add(0.5, 3);
        marks.Add(1.0, 4);
        follower.SetTriggerHandler([this](const PathTrigger& mark) { fired.push_back(mark.id); });
        follower.SetEndHandler([this] { ++ends; });
    }

    Path path{{{0, 0, 0}, {0, 0, 100}}};
    PathTriggers marks;
    PathFollowerCore follower;
    std::vector<int> fired;
    int ends = 0;
};

TEST_F(PathFollowerCoreTest, AdvanceMovesBySpeedTimesTimeAndPlacesOnThePath) {
    follower.SetFollowSpeed(10);
    follower.Advance(0.5);
    EXPECT_NEAR(follower.Percent(), 0.05, 1e-12);
    follower.Advance(1.0);
    EXPECT_NEAR(follower.Percent(), 0.15, 1e-12);
    const PathPlacement placement = follower.Placement();
    EXPECT_NEAR(placement.position.z, 15.0f, 1e-4f);
    EXPECT_NEAR((placement.rotation * Vec3::Forward()).z, 1.0f, 1e-5f);
}

TEST_F(PathFollowerCoreTest, ZeroSpeedOrNoTimeDoesNotMove) {
    follower.SetPercent(0.3);
    follower.Advance(1.0);
    follower.SetFollowSpeed(10);
    follower.Advance(0.0);
    follower.Advance(-1.0);
    follower.Advance(std::nan(""));
    EXPECT_EQ(follower.Percent(), 0.3);
    EXPECT_THAT(fired, IsEmpty());
}

TEST_F(PathFollowerCoreTest, AdvanceFiresEachPassedMarkOnceInOrder) {
    follower.SetFollowSpeed(10);
    follower.Advance(2.0);  // to 20 %
    EXPECT_THAT(fired, IsEmpty());
    follower.Advance(3.0);  // to 50 %: arriving on the marks there passes them
    EXPECT_THAT(fired, ElementsAre(1, 2, 3));
    follower.Advance(1.0);  // leaving them does not fire them again
    EXPECT_THAT(fired, ElementsAre(1, 2, 3));
}

TEST_F(PathFollowerCoreTest, SetPercentWithoutTriggersFiresNothingAndLaterMotionFiresOnlyWhatItPasses) {
    follower.SetPercent(0.5);  // jumps over 25 % and lands on the 50 % marks
    EXPECT_NEAR(follower.Placement().position.z, 50.0f, 1e-4f);
    follower.SetPercent(0.1);  // a knockback back over them
    follower.SetPercent(0.5);
    EXPECT_THAT(fired, IsEmpty());

    follower.SetFollowSpeed(10);
    follower.Advance(1.0);
    EXPECT_THAT(fired, IsEmpty());  // the marks under the set percent were not passed
    follower.SetPercent(0.2);
    follower.Advance(1.0);
    EXPECT_THAT(fired, ElementsAre(1));
}

TEST_F(PathFollowerCoreTest, SetPercentWithTriggersFiresTheMarksBetweenInTravelOrder) {
    follower.SetPercent(0.6, true);
    EXPECT_THAT(fired, ElementsAre(1, 2, 3));
    fired.clear();
    follower.SetPercent(0.0, true);
    EXPECT_THAT(fired, ElementsAre(3, 2, 1));
    EXPECT_EQ(ends, 0);
}

TEST_F(PathFollowerCoreTest, StopsAtTheEndAndReportsItOnce) {
    follower.SetFollowSpeed(10);
    follower.Advance(100.0);
    EXPECT_EQ(follower.Percent(), 1.0);
    EXPECT_TRUE(follower.HasEnded());
    EXPECT_THAT(fired, ElementsAre(1, 2, 3, 4));
    EXPECT_EQ(ends, 1);
    follower.Advance(1.0);
    follower.Advance(1.0);
    EXPECT_EQ(follower.Percent(), 1.0);
    EXPECT_EQ(ends, 1);
    EXPECT_EQ(fired.size(), 4u);
    EXPECT_NEAR(follower.Placement().position.z, 100.0f, 1e-4f);

    // Knocked back from the end, the follower runs on and reaches it again.
    follower.SetPercent(0.99);
    EXPECT_FALSE(follower.HasEnded());
    follower.Advance(1.0);
    EXPECT_EQ(ends, 2);
    EXPECT_THAT(fired, ElementsAre(1, 2, 3, 4, 4));
}

TEST_F(PathFollowerCoreTest, SettingThePercentToTheEndMarksItEndedSilently) {
    follower.SetPercent(1.0);
    EXPECT_TRUE(follower.HasEnded());
    EXPECT_EQ(ends, 0);
    follower.SetPercent(0.0);
    follower.SetPercent(1.0, true);
    EXPECT_EQ(ends, 1);
}

TEST_F(PathFollowerCoreTest, NegativeSpeedRunsBackAndStopsAtTheStart) {
    follower.SetPercent(0.6);
    follower.SetFollowSpeed(-10);
    follower.Advance(100.0);
    EXPECT_EQ(follower.Percent(), 0.0);
    EXPECT_THAT(fired, ElementsAre(3, 2, 1));
    EXPECT_EQ(ends, 0);
}

TEST(PathFollowerCoreCurveTest, KeepsASteadyPaceThroughACorner) {
    const Path path({{0, 0, 0}, {0, 0, 10}, {10, 0, 10}});
    PathFollowerCore follower(&path);
    follower.SetFollowSpeed(2);
    Vec3 previous = follower.Placement().position;
    for (int frame = 0; frame < 50; ++frame) {
        follower.Advance(0.1);
        const Vec3 current = follower.Placement().position;
        EXPECT_NEAR(Vec3::Distance(current, previous), 0.2f, 2e-3f) << "frame " << frame;
        previous = current;
    }
    EXPECT_NEAR(follower.Percent(), 10.0 / path.Length(), 1e-9);
}

TEST(PathFollowerCoreCurveTest, WithoutAValidPathStaysPut) {
    PathFollowerCore follower;
    follower.SetFollowSpeed(5);
    follower.Advance(1.0);
    EXPECT_EQ(follower.Percent(), 0.0);
    EXPECT_EQ(follower.Placement().position, Vec3::Zero());

    const Path single({{3, 0, 4}});
    follower.SetPath(&single);
    follower.Advance(1.0);
    EXPECT_EQ(follower.Percent(), 0.0);
    EXPECT_EQ(follower.Placement().position, Vec3(3, 0, 4));
}

// The placement is kept for the percent it was asked at. Each way the follower's percent or
// path can change must give the placement of the new state, never the kept one: on the
// straight path along +Z the position's z is 100 x percent, on the one along +X its x is.
TEST(PathFollowerCorePlacementTest, TheKeptPlacementNeverOutlivesAChangeOfPercentOrPath) {
    struct Case {
        const char* change;
        void (*apply)(PathFollowerCore& follower, Path& alongZ, Path& alongX);
        Vec3 expected;
    };
    const Case cases[] = {
        {"SetPercent", [](PathFollowerCore& f, Path&, Path&) { f.SetPercent(0.75); }, {0, 0, 75}},
        {"SetPercent firing marks",
         [](PathFollowerCore& f, Path&, Path&) { f.SetPercent(0.1, true); },
         {0, 0, 10}},
        {"Advance",
         [](PathFollowerCore& f, Path&, Path&) {
             f.SetFollowSpeed(20);
             f.Advance(0.5);
         },
         {0, 0, 50}},
        {"Advance backward",
         [](PathFollowerCore& f, Path&, Path&) {
             f.SetFollowSpeed(-20);
             f.Advance(1);
         },
         {0, 0, 20}},
        {"another path", [](PathFollowerCore& f, Path&, Path& alongX) { f.SetPath(&alongX); }, {40, 0, 0}},
        {"the same path rebuilt in place and set again",
         [](PathFollowerCore& f, Path& alongZ, Path&) {
             alongZ = Path({{0, 0, 0}, {0, 0, 200}});
             f.SetPath(&alongZ);
         },
         {0, 0, 80}},
        {"no path", [](PathFollowerCore& f, Path&, Path&) { f.SetPath(nullptr); }, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.change);
        Path alongZ({{0, 0, 0}, {0, 0, 100}});
        Path alongX({{0, 0, 0}, {100, 0, 0}});
        PathFollowerCore follower(&alongZ);
        follower.SetPercent(0.4);
        ASSERT_NEAR(follower.Placement().position.z, 40.0f, 1e-4f);  // kept now
        c.apply(follower, alongZ, alongX);
        const Vec3 position = follower.Placement().position;
        EXPECT_NEAR(position.x, c.expected.x, 1e-4f);
        EXPECT_NEAR(position.y, c.expected.y, 1e-4f);
        EXPECT_NEAR(position.z, c.expected.z, 1e-4f);
    }
}

// Asking again gives the path's own bits; a copy that moves keeps its answer apart from the
// original's.
TEST(PathFollowerCorePlacementTest, AskingAgainOrFromAMovedCopyGivesThePathsOwnBits) {
    const Path path({{0, 0, 0}, {0, 0, 10}, {10, 0, 10}});
    PathFollowerCore follower(&path);
    follower.SetPercent(0.6);
    const PathPlacement atSixty = path.PlacementAtPercent(0.6);
    const PathPlacement atTwenty = path.PlacementAtPercent(0.2);
    const auto same = [](const PathPlacement& a, const PathPlacement& b) {
        return std::memcmp(&a, &b, sizeof(PathPlacement)) == 0;
    };
    EXPECT_TRUE(same(follower.Placement(), atSixty));
    EXPECT_TRUE(same(follower.Placement(), atSixty));
    PathFollowerCore copy = follower;
    copy.SetPercent(0.2);
    EXPECT_TRUE(same(copy.Placement(), atTwenty));
    EXPECT_TRUE(same(follower.Placement(), atSixty));
}

}  // namespace
}  // namespace epoch

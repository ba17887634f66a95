#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "platform/math/Quat.h"
#include "platform/path/Path.h"

namespace epoch {
namespace {

void ExpectNear(const Vec3& actual, const Vec3& expected, float tolerance) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// The L of the runner's tracks: ten units forward, then ten to the right. The curve is symmetric
// about the corner, so by distance the corner is exactly halfway.
Path LPath() {
    return Path({{0, 0, 0}, {0, 0, 10}, {10, 0, 10}});
}

// A 600-unit zigzag track whose bends are tight enough that a chord-summed table drifts.
Path WindingTrack() {
    std::vector<Vec3> points;
    for (int i = 0; i <= 60; ++i) {
        const float z = 10.0f * static_cast<float>(i);
        const auto f = static_cast<float>(i);
        points.push_back({9.0f * std::sin(1.3f * f), 0.5f * std::cos(0.3f * f), z});
    }
    return Path(points);
}

// Found by the level fuzz target: a control point 2e29 away made a piece's sample
// count a double beyond the range of size_t before it was clamped.
TEST(PathTest, PointsFarApartStayWithinTheSampleBoundsAndFinite) {
    const Path far({{0, 0, 0}, {1.5f, 0, 2.1e29f}, {0, 0, 5.6e9f}, {0, 0, 300}});
    ASSERT_TRUE(far.IsValid());
    EXPECT_TRUE(std::isfinite(far.Length()));
    const Path extreme({{0, 0, -3.4e38f}, {0, 0, 3.4e38f}, {3.4e38f, 0, 0}});
    EXPECT_TRUE(!extreme.IsValid() || std::isfinite(extreme.Length()));
    EXPECT_TRUE(std::isfinite(extreme.PlacementAtPercent(0.5).position.z));
}

TEST(PathTest, StraightPathsHaveTheirExactLength) {
    struct Case {
        const char* name;
        std::vector<Vec3> points;
        double length;
    };
    const std::vector<Case> cases = {
        {"two points", {{0, 0, 0}, {0, 0, 600}}, 600.0},
        {"diagonal", {{1, 2, 3}, {4, 6, 3}}, 5.0},
        // Uneven spacing on a line is where a uniform spline overshoots and doubles back.
        {"uneven collinear points", {{0, 0, 0}, {0, 0, 1}, {0, 0, 100}}, 100.0},
        {"duplicate points merged", {{0, 0, 0}, {0, 0, 0}, {0, 0, 5}, {0, 0, 5}}, 5.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Path path(c.points);
        ASSERT_TRUE(path.IsValid());
        EXPECT_NEAR(path.Length(), c.length, 1e-6);
    }
}

TEST(PathTest, PlacementOnStraightAndLPaths) {
    struct Case {
        const char* name;
        Path path;
        double percent;
        Vec3 position;
        Vec3 tangent;
    };
    const float diagonal = std::sqrt(0.5f);
    const std::vector<Case> cases = {
        {"straight start", Path({{0, 0, 0}, {0, 0, 600}}), 0.0, {0, 0, 0}, {0, 0, 1}},
        {"straight middle", Path({{0, 0, 0}, {0, 0, 600}}), 0.5, {0, 0, 300}, {0, 0, 1}},
        {"straight end", Path({{0, 0, 0}, {0, 0, 600}}), 1.0, {0, 0, 600}, {0, 0, 1}},
        {"uneven straight middle", Path({{0, 0, 0}, {0, 0, 1}, {0, 0, 100}}), 0.5, {0, 0, 50}, {0, 0, 1}},
        {"L start", LPath(), 0.0, {0, 0, 0}, {0, 0, 1}},
        {"L corner", LPath(), 0.5, {0, 0, 10}, {diagonal, 0, diagonal}},
        {"L end", LPath(), 1.0, {10, 0, 10}, {1, 0, 0}},
        {"below 0 clamps", LPath(), -0.5, {0, 0, 0}, {0, 0, 1}},
        {"above 1 clamps", LPath(), 7.0, {10, 0, 10}, {1, 0, 0}},
        {"NaN counts as 0", LPath(), std::numeric_limits<double>::quiet_NaN(), {0, 0, 0}, {0, 0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ExpectNear(c.path.PositionAtPercent(c.percent), c.position, 1e-3f);
        ExpectNear(c.path.TangentAtPercent(c.percent), c.tangent, 1e-3f);
        EXPECT_NEAR(c.path.TangentAtPercent(c.percent).Length(), 1.0f, 1e-5f);
        // The rotation looks along the tangent and keeps the follower upright on a flat path.
        const PathPlacement placement = c.path.PlacementAtPercent(c.percent);
        ExpectNear(placement.position, c.position, 1e-3f);
        ExpectNear(placement.rotation * Vec3::Forward(), c.tangent, 1e-3f);
        ExpectNear(placement.rotation * Vec3::Up(), Vec3::Up(), 1e-3f);
        EXPECT_LT(Quat::Angle(c.path.RotationAtPercent(c.percent), placement.rotation), 0.1f);
    }
}

TEST(PathTest, RotationOnAStraightPathAlongXIsAQuarterTurnAboutY) {
    const Path path({{0, 0, 0}, {50, 0, 0}});
    EXPECT_LT(Quat::Angle(path.RotationAtPercent(0.3), Quat::Euler(0, 90, 0)), 0.1f);
}

TEST(PathTest, PercentIsUniformInDistanceOnACurvedTrack) {
    const Path path = WindingTrack();
    ASSERT_TRUE(path.IsValid());
    ASSERT_GT(path.Length(), 600.0);

    // Fine steps of equal percent must be steps of equal distance, and their chords must add up
    // to the reported length (a chord-summed or coarse table drifts by far more than a centimetre).
    constexpr int kSteps = 60000;
    const double step = path.Length() / kSteps;
    double chordSum = 0;
    double worstStepError = 0;
    Vec3 previous = path.PositionAtPercent(0.0);
    for (int i = 1; i <= kSteps; ++i) {
        const Vec3 current = path.PositionAtPercent(static_cast<double>(i) / kSteps);
        const double chord = Vec3::Distance(current, previous);
        chordSum += chord;
        worstStepError = std::max(worstStepError, std::fabs(chord - step));
        previous = current;
    }
    EXPECT_NEAR(chordSum, path.Length(), 0.01);
    EXPECT_LT(worstStepError, 1e-3);
}

TEST(PathTest, PassesThroughEveryControlPoint) {
    const Path path = WindingTrack();
    for (const Vec3& point : path.ControlPoints()) {
        EXPECT_LT(Vec3::Distance(path.PositionAtPercent(path.ClosestPercent(point)), point), 1e-3f);
    }
}

TEST(PathTest, DistanceAndPercentConvertThroughTheLength) {
    const Path path = LPath();
    const double length = path.Length();
    EXPECT_DOUBLE_EQ(path.PercentAtDistance(length * 0.25), 0.25);
    EXPECT_DOUBLE_EQ(path.DistanceAtPercent(0.25), length * 0.25);
    EXPECT_EQ(path.PercentAtDistance(-3.0), 0.0);
    EXPECT_EQ(path.PercentAtDistance(length + 3.0), 1.0);
}

TEST(PathTest, ClosestPercentFindsTheNearestPointOnThePath) {
    const Path straight({{0, 0, 0}, {0, 0, 600}});
    EXPECT_NEAR(straight.ClosestPercent({4, 2, 150}), 0.25, 1e-6);
    EXPECT_EQ(straight.ClosestPercent({0, 0, -20}), 0.0);
    EXPECT_EQ(straight.ClosestPercent({0, 0, 620}), 1.0);
    // Outside the L's corner, on its diagonal: the corner itself.
    EXPECT_NEAR(LPath().ClosestPercent({-3, 0, 13}), 0.5, 1e-4);
}

TEST(PathTest, DegenerateInputsGiveAZeroLengthPathAtTheFirstPoint) {
    struct Case {
        const char* name;
        std::vector<Vec3> points;
        Vec3 at;
    };
    const std::vector<Case> cases = {
        {"no points", {}, {0, 0, 0}},
        {"one point", {{1, 2, 3}}, {1, 2, 3}},
        {"all points equal", {{1, 2, 3}, {1, 2, 3}, {1, 2, 3}}, {1, 2, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Path path(c.points);
        EXPECT_FALSE(path.IsValid());
        EXPECT_EQ(path.Length(), 0.0);
        EXPECT_EQ(path.PositionAtPercent(0.7), c.at);
        EXPECT_EQ(path.TangentAtPercent(0.7), Vec3::Forward());
        EXPECT_EQ(path.RotationAtPercent(0.7), Quat::Identity());
        EXPECT_EQ(path.PercentAtDistance(5.0), 0.0);
        EXPECT_EQ(path.ClosestPercent({9, 9, 9}), 0.0);
    }
    EXPECT_FALSE(Path().IsValid());
}

// The lookups are part of what a recorded run reproduces: the player's placement feeds the
// contacts, so a change to the arithmetic (another order of sums, a fused multiply-add, a
// different end to the Newton walk) changes runs. These are the bits of the lookup as the
// shipped runs were recorded with, on a path with a tight corner after a straight, a climb
// and uneven spacing.
TEST(PathTest, LookupsKeepTheBitsRecordedRunsWereMadeWith) {
    struct Expected {
        double percent;
        std::uint32_t position[3];
        std::uint32_t rotation[4];
    };
    const Expected table[] = {
        {0, {0x00000000u, 0x00000000u, 0x00000000u}, {0x00000000u, 0x00000000u, 0x00000000u, 0x3f800000u}},
        {0.0137,
         {0xbbae2029u, 0x00000000u, 0x3fb803dfu},
         {0x00000000u, 0xbb686f86u, 0x80000000u, 0x3f7fff97u}},
        {0.25, {0xbf1d3323u, 0x00000000u, 0x41d1cf63u}, {0x00000000u, 0xbc158df7u, 0x80000000u, 0x3f7ffd45u}},
        {0.4432,
         {0x40ad6dd4u, 0x3fde0fd3u, 0x4229927cu},
         {0xbe1dde4fu, 0x3ee3ea31u, 0x3d9ff71du, 0x3f60ed5cu}},
        {0.5, {0x40ea5697u, 0x4025c783u, 0x423f4c7bu}, {0xbcfae3a0u, 0x3d84c549u, 0x3b0274bcu, 0x3f7f5733u}},
        {0.61803,
         {0x40c2365cu, 0x403fbcf2u, 0x426fae88u},
         {0xbc926b64u, 0xbeae571du, 0xbbd42588u, 0x3f70a712u}},
        {0.777,
         {0xc0b213a3u, 0x401ab107u, 0x42859550u},
         {0x3d51fae0u, 0xbca271bau, 0x3a8571b4u, 0x3f7f9ce4u}},
        {0.9999,
         {0xc0800003u, 0x3a8d8829u, 0x42b3faa8u},
         {0x3d5305f5u, 0x390b5064u, 0xb6e5fb2fu, 0x3f7fa8f8u}},
        {1, {0xc0800000u, 0x26000000u, 0x42b40000u}, {0x3d530486u, 0xa48d0dc8u, 0x2268d8dbu, 0x3f7fa8f9u}},
    };
    const Path path({{0, 0, 0}, {0, 0, 40}, {1, 0, 41}, {6, 2, 43}, {6, 3, 60}, {-4, 3, 61}, {-4, 0, 90}});
    EXPECT_EQ(path.Length(), 104.93656369256323);
    for (const Expected& expected : table) {
        SCOPED_TRACE(expected.percent);
        const PathPlacement placement = path.PlacementAtPercent(expected.percent);
        const float position[3] = {placement.position.x, placement.position.y, placement.position.z};
        const float rotation[4] = {placement.rotation.x, placement.rotation.y, placement.rotation.z,
                                   placement.rotation.w};
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(std::bit_cast<std::uint32_t>(position[i]), expected.position[i]) << i;
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(std::bit_cast<std::uint32_t>(rotation[i]), expected.rotation[i]) << i;
    }
}

}  // namespace
}  // namespace epoch

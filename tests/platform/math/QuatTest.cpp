#include <gtest/gtest.h>

#include <cstring>

#include "platform/math/MathUtil.h"
#include "platform/math/Quat.h"

namespace epoch {
namespace {

void ExpectNear(const Vec3& a, const Vec3& b, float tolerance = 1e-3f) {
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
    EXPECT_NEAR(a.z, b.z, tolerance);
}

TEST(QuatTest, EulerRoundTripsInOneFixedOrder) {
    const Vec3 cases[] = {{0, 0, 0},    {30, 0, 0},       {0, 45, 0},    {0, 0, 60},
                          {10, 20, 30}, {345, 90.5f, 10}, {80, 200, 300}};
    for (const Vec3& euler : cases) {
        Vec3 back = Quat::Euler(euler).EulerAngles();
        // Compare the rotations rather than the numbers: two triples may name one rotation.
        EXPECT_LT(Quat::Angle(Quat::Euler(back), Quat::Euler(euler)), 0.05f)
            << euler.x << "," << euler.y << "," << euler.z;
    }
    ExpectNear(Quat::Euler(10, 20, 30).EulerAngles(), {10, 20, 30});
}

TEST(QuatTest, EulerAppliesZThenXThenY) {
    // Roll 90 about Z turns +X into +Y; pitch 90 about X then turns +Y into -Z... composed with yaw 90.
    Quat q = Quat::Euler(90, 90, 90);
    Vec3 expected =
        Quat::AngleAxis(90, Vec3::Up()) *
        (Quat::AngleAxis(90, Vec3::Right()) * (Quat::AngleAxis(90, Vec3::Forward()) * Vec3::Right()));
    ExpectNear(q * Vec3::Right(), expected);
    ExpectNear(Quat::Euler(0, 90, 0) * Vec3::Forward(), Vec3::Right());
    ExpectNear(Quat::Euler(-90, 0, 0) * Vec3::Forward(), Vec3::Up());
}

// Replays and headless records depend on every bone turning to the same bits
// on every build: Euler must equal its three general angle-axis turns exactly,
// signs of zero included.
TEST(QuatTest, EulerMatchesTheGeneralAngleAxisTurnsBitForBit) {
    const float angles[] = {0.0f, -0.0f, 1e-7f, -3.5f, 17.25f, 90.0f, -90.0f, 179.9f, 270.0f, -725.3f, 1e5f};
    for (float x : angles)
        for (float y : angles)
            for (float z : angles) {
                const Quat fast = Quat::Euler({x, y, z});
                const Quat general = Quat::AngleAxis(y, Vec3::Up()) * Quat::AngleAxis(x, Vec3::Right()) *
                                     Quat::AngleAxis(z, Vec3::Forward());
                const float a[] = {fast.x, fast.y, fast.z, fast.w};
                const float b[] = {general.x, general.y, general.z, general.w};
                ASSERT_EQ(0, std::memcmp(a, b, sizeof a)) << x << " " << y << " " << z;
            }
}

TEST(QuatTest, LookRotationFacesTheDirection) {
    const Vec3 directions[] = {{0, 0, 1}, {1, 0, 0}, {0, 0, -1}, {1, 1, 1}, {0, 1, 0}};
    for (const Vec3& d : directions) ExpectNear(Quat::LookRotation(d) * Vec3::Forward(), d.Normalized());
}

TEST(QuatTest, WrapAndDeltaAngle) {
    EXPECT_FLOAT_EQ(math::WrapDegrees(190), -170);
    EXPECT_FLOAT_EQ(math::WrapDegrees(-180), 180);
    EXPECT_FLOAT_EQ(math::DeltaAngle(350, 10), 20);
    EXPECT_FLOAT_EQ(math::DeltaAngle(10, 350), -20);
}

}  // namespace
}  // namespace epoch

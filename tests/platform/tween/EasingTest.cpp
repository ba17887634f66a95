/*
 * Checks the easing curves by sampling Easing::Evaluate, which maps a curve and a progress value
 * to an eased value. The tests cover the end points and out-of-range input, the mirror symmetry
 * inside each family, hand-computed samples, and how far curves may leave the range 0 to 1. End
 * points are compared exactly, points in between with a tolerance.
 */
#include "platform/tween/Easing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace epoch {
namespace {

// Lets a loop up to kCount visit the curves, which works only while the enumerators run from 0
// without gaps.
Ease EaseAt(int i) {
    return static_cast<Ease>(i);
}

TEST(EasingTest, EveryCurveStartsExactlyAtZeroAndEndsExactlyAtOne) {
    for (int i = 0; i < Easing::kCount; ++i) {
        const Ease ease = EaseAt(i);
        SCOPED_TRACE(Easing::Name(ease));
        EXPECT_EQ(Easing::Evaluate(ease, 0.0f), 0.0f);
        EXPECT_EQ(Easing::Evaluate(ease, 1.0f), 1.0f);
        // Progress outside [0, 1] is clamped.
        EXPECT_EQ(Easing::Evaluate(ease, -0.5f), 0.0f);
        EXPECT_EQ(Easing::Evaluate(ease, 3.0f), 1.0f);
        // NaN fails every ordered comparison, so it can slip through a plain clamp; it has to come
        // out as the start value.
        EXPECT_EQ(Easing::Evaluate(ease, std::numeric_limits<float>::quiet_NaN()), 0.0f);
    }
}

// Each family's In curve is its Out curve turned half a turn, and its InOut curve is
// symmetric about (0.5, 0.5); a sign or offset slip in any formula breaks one of these.
TEST(EasingTest, InOutAndInOutCurvesMirrorEachOther) {
    struct Family {
        Ease in, out, inOut;
    };
    const Family families[] = {
        {Ease::InQuad, Ease::OutQuad, Ease::InOutQuad},
        {Ease::InCubic, Ease::OutCubic, Ease::InOutCubic},
        {Ease::InQuart, Ease::OutQuart, Ease::InOutQuart},
        {Ease::InSine, Ease::OutSine, Ease::InOutSine},
        {Ease::InExpo, Ease::OutExpo, Ease::InOutExpo},
        {Ease::InBack, Ease::OutBack, Ease::InOutBack},
        {Ease::InBounce, Ease::OutBounce, Ease::InOutBounce},
        {Ease::InElastic, Ease::OutElastic, Ease::InOutElastic},
    };
    for (const Family& family : families) {
        SCOPED_TRACE(Easing::Name(family.in));
        // Samples fall at about 0.05, 0.15 and so on, which steps over the midpoint; that is
        // checked after the loop.
        for (float t = 0.05f; t < 1.0f; t += 0.1f) {
            // For the quad family at 0.5, In gives 0.25 and Out gives 0.75, and 1 - 0.75 is 0.25
            // again.
            EXPECT_NEAR(Easing::Evaluate(family.in, t), 1.0f - Easing::Evaluate(family.out, 1.0f - t), 1e-4f)
                << t;
            EXPECT_NEAR(Easing::Evaluate(family.inOut, t), 1.0f - Easing::Evaluate(family.inOut, 1.0f - t),
                        1e-4f)
                << t;
        }
        EXPECT_NEAR(Easing::Evaluate(family.inOut, 0.5f), 0.5f, 1e-4f);
    }
}

TEST(EasingTest, CurvesHaveTheirKnownValues) {
    struct Case {
        Ease ease;
        float t;
        float expected;
    };
    // An InOut curve is its In curve at half size over the first half, so InOutQuad at 0.25 is 0.5
    // * InQuad(0.5) = 0.125. InExpo at 0.5 is 2^-5 = 0.03125, and OutExpo is 1 minus that.
    const Case cases[] = {
        {Ease::Linear, 0.25f, 0.25f},
        {Ease::InQuad, 0.5f, 0.25f},
        {Ease::OutQuad, 0.5f, 0.75f},
        {Ease::InOutQuad, 0.25f, 0.125f},
        {Ease::InCubic, 0.5f, 0.125f},
        {Ease::OutCubic, 0.5f, 0.875f},
        {Ease::InOutCubic, 0.25f, 0.0625f},
        {Ease::OutSine, 0.5f, std::sqrt(0.5f)},
        {Ease::InOutSine, 0.25f, 0.5f * (1.0f - std::sqrt(0.5f))},
        {Ease::InExpo, 0.5f, 0.03125f},
        {Ease::OutExpo, 0.5f, 0.96875f},
        {Ease::OutBounce, 0.5f, 0.765625f},
        {Ease::OutBounce, 0.2f, 7.5625f * 0.04f},
        {Ease::OutElastic, 0.1f, 1.25f},
        {Ease::InBack, 0.5f, 0.125f * (2.70158f) - 0.25f * 1.70158f},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(Easing::Evaluate(c.ease, c.t), c.expected, 1e-5f)
            << Easing::Name(c.ease) << " at " << c.t;
}

TEST(EasingTest, BackCurvesOvershootAndBounceStaysInside) {
    // These start at the ends of the normal range, so a curve that never overshoots leaves them
    // unchanged and fails below.
    float lowest = 0;
    float highest = 1;
    for (float t = 0.0f; t <= 1.0f; t += 0.01f) {
        lowest = std::min(lowest, Easing::Evaluate(Ease::InBack, t));
        highest = std::max(highest, Easing::Evaluate(Ease::OutBack, t));
        const float bounce = Easing::Evaluate(Ease::OutBounce, t);
        EXPECT_GE(bounce, 0.0f);
        EXPECT_LE(bounce, 1.0f);
    }
    // InBack dips to about -0.1 near t = 0.42 and OutBack mirrors it at about 1.1; the limits
    // leave slack for the 0.01 sampling step.
    EXPECT_LT(lowest, -0.09f);
    EXPECT_GT(highest, 1.09f);
}

}  // namespace
}  // namespace epoch

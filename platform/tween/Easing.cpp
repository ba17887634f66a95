/*
 * Computes the easing curves built on sine, powers of two and bounce arcs, and maps curve values
 * to their names. The inline Evaluate settles the polynomial curves and progress at or beyond the
 * ends itself and sends the rest here, so these formulas need not be exact at 0 or 1. The code
 * keeps no state, and the bounce variants share one helper.
 */
#include "platform/tween/Easing.h"

#include <cmath>

#include "platform/math/MathUtil.h"

namespace epoch {

namespace {

// One full swing takes 3 units of 10t, which is 0.3 of the tween's progress. The in-out curve runs
// on 20t, so its 4.5 units span 0.225.
constexpr float kElasticPeriod = 2.0f * math::Pi / 3.0f;
constexpr float kElasticInOutPeriod = 2.0f * math::Pi / 4.5f;

// Four falling parabolas, each a quarter as high as the one before.
float OutBounce(float t) {
    // n is d squared, so the first arc reaches 1 at t = 1/d. The later arcs start at 1 too: at t =
    // 2/d the third has an offset of -0.25/d, giving 0.0625 + 0.9375 = 1, so the pieces join
    // without a step.
    constexpr float n = 7.5625f;
    constexpr float d = 2.75f;
    if (t < 1.0f / d) return n * t * t;
    if (t < 2.0f / d) {
        t -= 1.5f / d;
        return n * t * t + 0.75f;
    }
    if (t < 2.5f / d) {
        t -= 2.25f / d;
        return n * t * t + 0.9375f;
    }
    t -= 2.625f / d;
    return n * t * t + 0.984375f;
}

}  // namespace

// Called by Evaluate with t strictly inside (0, 1).
float Easing::EvaluateOutOfLine(Ease ease, float t) {
    switch (ease) {
        case Ease::InSine:
            return 1.0f - std::cos(t * math::Pi * 0.5f);
        case Ease::OutSine:
            return std::sin(t * math::Pi * 0.5f);
        case Ease::InOutSine:
            return 0.5f * (1.0f - std::cos(t * math::Pi));
        case Ease::InExpo:
            // Starts near 2^-10, about 0.001, rather than at 0; Evaluate supplies the exact ends.
            return std::exp2(10.0f * t - 10.0f);
        case Ease::OutExpo:
            return 1.0f - std::exp2(-10.0f * t);
        case Ease::InOutExpo:
            return t < 0.5f ? 0.5f * std::exp2(20.0f * t - 10.0f)
                            : 1.0f - 0.5f * std::exp2(-20.0f * t + 10.0f);
        case Ease::InBounce:
            return 1.0f - OutBounce(1.0f - t);
        case Ease::OutBounce:
            return OutBounce(t);
        case Ease::InOutBounce:
            // Each half is a half-size bounce at double speed, the first one mirrored. At t =
            // 0.25, OutBounce(0.5) is 0.765625, so the result is 0.5 * 0.234375, about 0.117.
            return t < 0.5f ? 0.5f * (1.0f - OutBounce(1.0f - 2.0f * t))
                            : 0.5f * (1.0f + OutBounce(2.0f * t - 1.0f));
        case Ease::InElastic:
            return -std::exp2(10.0f * t - 10.0f) * std::sin((10.0f * t - 10.75f) * kElasticPeriod);
        case Ease::OutElastic:
            return std::exp2(-10.0f * t) * std::sin((10.0f * t - 0.75f) * kElasticPeriod) + 1.0f;
        case Ease::InOutElastic: {
            // At t = 0.5 the sine's argument is -pi/2, so s is -1 and both branches give 0.5: the
            // halves meet.
            const float s = std::sin((20.0f * t - 11.125f) * kElasticInOutPeriod);
            return t < 0.5f ? -0.5f * std::exp2(20.0f * t - 10.0f) * s
                            : 0.5f * std::exp2(-20.0f * t + 10.0f) * s + 1.0f;
        }
        default:
            return t;  // a value outside the enumeration eases linearly
    }
}

// Returns string literals, so the caller never frees the result. The switch has no default, which
// lets a compiler warn when a new curve lacks a name.
const char* Easing::Name(Ease ease) {
    switch (ease) {
        case Ease::Linear:
            return "Linear";
        case Ease::InQuad:
            return "InQuad";
        case Ease::OutQuad:
            return "OutQuad";
        case Ease::InOutQuad:
            return "InOutQuad";
        case Ease::InCubic:
            return "InCubic";
        case Ease::OutCubic:
            return "OutCubic";
        case Ease::InOutCubic:
            return "InOutCubic";
        case Ease::InQuart:
            return "InQuart";
        case Ease::OutQuart:
            return "OutQuart";
        case Ease::InOutQuart:
            return "InOutQuart";
        case Ease::InBack:
            return "InBack";
        case Ease::OutBack:
            return "OutBack";
        case Ease::InOutBack:
            return "InOutBack";
        case Ease::InSine:
            return "InSine";
        case Ease::OutSine:
            return "OutSine";
        case Ease::InOutSine:
            return "InOutSine";
        case Ease::InExpo:
            return "InExpo";
        case Ease::OutExpo:
            return "OutExpo";
        case Ease::InOutExpo:
            return "InOutExpo";
        case Ease::InBounce:
            return "InBounce";
        case Ease::OutBounce:
            return "OutBounce";
        case Ease::InOutBounce:
            return "InOutBounce";
        case Ease::InElastic:
            return "InElastic";
        case Ease::OutElastic:
            return "OutElastic";
        case Ease::InOutElastic:
            return "InOutElastic";
    }
    return "Unknown";
}

}  // namespace epoch

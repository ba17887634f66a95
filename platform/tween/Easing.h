#pragma once

#include <cstdint>

namespace epoch {

// The easing curves a tween can follow. Each maps progress t in [0, 1] to an eased
// fraction that is exactly 0 at t = 0 and exactly 1 at t = 1; the Back and Elastic
// curves overshoot in between.
enum class Ease : std::uint8_t {
    Linear,
    InQuad,
    OutQuad,
    InOutQuad,
    InCubic,
    OutCubic,
    InOutCubic,
    InQuart,
    OutQuart,
    InOutQuart,
    InBack,
    OutBack,
    InOutBack,
    InSine,
    OutSine,
    InOutSine,
    InExpo,
    OutExpo,
    InOutExpo,
    InBounce,
    OutBounce,
    InOutBounce,
    InElastic,
    OutElastic,
    InOutElastic,
};

// Pure easing functions. Every tween that names no curve follows Default, so the
// whole game shares one feel; change it here and nowhere else.
class Easing {
public:
    static constexpr Ease Default = Ease::OutQuad;
    static constexpr int kCount = static_cast<int>(Ease::InOutElastic) + 1;

    // The eased fraction at progress t; t outside [0, 1] is clamped.
    static float Evaluate(Ease ease, float t);

    // The enumerator's name ("OutQuad"), for logs and tools; "Unknown" for a value
    // outside the enumeration.
    static const char* Name(Ease ease);

private:
    // The curves built on sin, exp2 or piecewise bounces. They stay out of line so
    // that the polynomial curves, the default among them, inline into the tween step.
    static float EvaluateOutOfLine(Ease ease, float t);
};

inline float Easing::Evaluate(Ease ease, float t) {
    // The ends are exact for every curve, so a finished tween lands on its end value
    // whatever rounding the formulas would give.
    if (!(t > 0.0f)) return 0.0f;  // also catches NaN
    if (t >= 1.0f) return 1.0f;
    constexpr float back = 1.70158f;            // the classic 10% overshoot
    constexpr float backInOut = back * 1.525f;  // the same overshoot over two halves
    const float u = 1.0f - t;
    // OutQuad is the default and by far the most frequent curve: a compare ahead of
    // the jump table saves the tween step an indirect jump per tween.
    if (ease == Ease::OutQuad) return 1.0f - u * u;
    switch (ease) {
        case Ease::Linear:
            return t;
        case Ease::InQuad:
            return t * t;
        case Ease::OutQuad:
            return 1.0f - u * u;
        case Ease::InOutQuad:
            return t < 0.5f ? 2.0f * t * t : 1.0f - 2.0f * u * u;
        case Ease::InCubic:
            return t * t * t;
        case Ease::OutCubic:
            return 1.0f - u * u * u;
        case Ease::InOutCubic:
            return t < 0.5f ? 4.0f * t * t * t : 1.0f - 4.0f * u * u * u;
        case Ease::InQuart:
            return t * t * t * t;
        case Ease::OutQuart:
            return 1.0f - u * u * u * u;
        case Ease::InOutQuart:
            return t < 0.5f ? 8.0f * t * t * t * t : 1.0f - 8.0f * u * u * u * u;
        case Ease::InBack:
            return t * t * ((back + 1.0f) * t - back);
        case Ease::OutBack:
            return 1.0f - u * u * ((back + 1.0f) * u - back);
        case Ease::InOutBack: {
            const float x = 2.0f * (t < 0.5f ? t : u);
            const float half = 0.5f * x * x * ((backInOut + 1.0f) * x - backInOut);
            return t < 0.5f ? half : 1.0f - half;
        }
        default:
            return EvaluateOutOfLine(ease, t);
    }
}

}  // namespace epoch

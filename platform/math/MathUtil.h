#pragma once

#include <algorithm>
#include <cmath>

namespace epoch {

// Scalar helpers shared by the vector types and the game.
namespace math {

inline constexpr float Pi = 3.14159265358979323846f;
inline constexpr float DegToRad = Pi / 180.0f;
inline constexpr float RadToDeg = 180.0f / Pi;

inline float Clamp(float value, float low, float high) {
    return std::min(std::max(value, low), high);
}
inline float Clamp01(float value) {
    return Clamp(value, 0.0f, 1.0f);
}
inline float Lerp(float a, float b, float t) {
    return a + (b - a) * t;
}
inline float LerpUnclamped(float a, float b, float t) {
    return a + (b - a) * t;
}
inline bool Approximately(float a, float b, float epsilon = 1e-5f) {
    return std::fabs(a - b) <= epsilon * std::max(1.0f, std::max(std::fabs(a), std::fabs(b)));
}

// Wraps an angle in degrees to (-180, 180].
inline float WrapDegrees(float degrees) {
    float wrapped = std::fmod(degrees + 180.0f, 360.0f);
    if (wrapped <= 0.0f) wrapped += 360.0f;
    return wrapped - 180.0f;
}

// The signed shortest difference from one angle to another, in degrees.
inline float DeltaAngle(float from, float to) {
    return WrapDegrees(to - from);
}

}  // namespace math
}  // namespace epoch

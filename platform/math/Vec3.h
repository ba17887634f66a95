/*
 * Holds three floats and gives them the arithmetic and geometry that positions and directions
 * need. Binary operators return a new vector, while the compound ones change the left operand and
 * return it for chaining. Length, Normalized and Distance all build on SqrLength, which needs no
 * square root and so suits comparisons.
 */
#pragma once

#include <cmath>

namespace epoch {

// A 3D vector. The world is left-handed like most game scenes: +X right, +Y up, +Z forward.
struct Vec3 {
    float x = 0;
    float y = 0;
    float z = 0;

    constexpr Vec3() = default;
    constexpr Vec3(float xValue, float yValue, float zValue) : x(xValue), y(yValue), z(zValue) {}

    static constexpr Vec3 Zero() { return {0, 0, 0}; }
    static constexpr Vec3 One() { return {1, 1, 1}; }
    static constexpr Vec3 Up() { return {0, 1, 0}; }
    static constexpr Vec3 Right() { return {1, 0, 0}; }
    static constexpr Vec3 Forward() { return {0, 0, 1}; }

    constexpr Vec3 operator+(const Vec3& o) const { return {x + o.x, y + o.y, z + o.z}; }
    constexpr Vec3 operator-(const Vec3& o) const { return {x - o.x, y - o.y, z - o.z}; }
    constexpr Vec3 operator*(float s) const { return {x * s, y * s, z * s}; }
    constexpr Vec3 operator/(float s) const { return {x / s, y / s, z / s}; }
    constexpr Vec3 operator-() const { return {-x, -y, -z}; }
    Vec3& operator+=(const Vec3& o) {
        x += o.x;
        y += o.y;
        z += o.z;
        return *this;
    }
    Vec3& operator-=(const Vec3& o) {
        x -= o.x;
        y -= o.y;
        z -= o.z;
        return *this;
    }
    Vec3& operator*=(float s) {
        x *= s;
        y *= s;
        z *= s;
        return *this;
    }
    // Exact per component with float rules: 0 equals -0, and a vector holding NaN is unequal even
    // to itself.
    constexpr bool operator==(const Vec3&) const = default;

    // Index 0 is x, 1 is y, and every other value selects z.
    float& operator[](int i) { return i == 0 ? x : (i == 1 ? y : z); }
    float operator[](int i) const { return i == 0 ? x : (i == 1 ? y : z); }

    constexpr float SqrLength() const { return x * x + y * y + z * z; }
    float Length() const { return std::sqrt(SqrLength()); }
    // (3, 0, 4) has length 5 and gives (0.6, 0, 0.8). A length of 1e-12 or less, or NaN, gives the
    // zero vector, so callers that need a direction must supply their own fallback.
    Vec3 Normalized() const {
        float length = Length();
        return length > 1e-12f ? *this / length : Vec3{};
    }

    static constexpr float Dot(const Vec3& a, const Vec3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
    // Order matters, as swapping the arguments flips the sign: Cross(Right(), Up()) is Forward().
    static constexpr Vec3 Cross(const Vec3& a, const Vec3& b) {
        return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
    }
    static constexpr Vec3 Scale(const Vec3& a, const Vec3& b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
    // t is not clamped, so values outside [0, 1] extrapolate along the line.
    static constexpr Vec3 Lerp(const Vec3& a, const Vec3& b, float t) { return a + (b - a) * t; }
    static float Distance(const Vec3& a, const Vec3& b) { return (a - b).Length(); }
};

constexpr Vec3 operator*(float s, const Vec3& v) {
    return v * s;
}

}  // namespace epoch

#pragma once

#include "platform/math/Vec3.h"

namespace epoch {

// A unit quaternion rotation.
//
// Euler angles are in degrees and always use one order everywhere in the engine:
// a rotation by (x, y, z) turns first about Z, then about X, then about Y
// (roll, pitch, yaw), i.e. q = Y * X * Z. EulerAngles() returns each angle in
// [0, 360), like the values an editor shows.
struct Quat {
    float x = 0;
    float y = 0;
    float z = 0;
    float w = 1;

    constexpr Quat() = default;
    constexpr Quat(float xValue, float yValue, float zValue, float wValue)
        : x(xValue), y(yValue), z(zValue), w(wValue) {}

    static constexpr Quat Identity() { return {0, 0, 0, 1}; }
    static Quat AngleAxis(float degrees, const Vec3& axis);
    static Quat Euler(const Vec3& degrees);
    static Quat Euler(float xDegrees, float yDegrees, float zDegrees) {
        return Euler({xDegrees, yDegrees, zDegrees});
    }
    // Rotation whose forward (+Z) looks along the direction, with the given up.
    static Quat LookRotation(const Vec3& forward, const Vec3& up = Vec3::Up());
    // Interpolates along the shortest arc.
    static Quat Slerp(const Quat& a, const Quat& b, float t);
    static float Dot(const Quat& a, const Quat& b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }
    // Angle in degrees between two rotations.
    static float Angle(const Quat& a, const Quat& b);

    Vec3 EulerAngles() const;
    Quat Inverse() const { return {-x, -y, -z, w}; }
    Quat Normalized() const;

    Quat operator*(const Quat& o) const;
    Vec3 operator*(const Vec3& v) const;
    constexpr bool operator==(const Quat&) const = default;
};

}  // namespace epoch

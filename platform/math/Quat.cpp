#include "platform/math/Quat.h"

#include <cmath>

#include "platform/math/MathUtil.h"

namespace epoch {

Quat Quat::AngleAxis(float degrees, const Vec3& axis) {
    Vec3 n = axis.Normalized();
    float half = degrees * math::DegToRad * 0.5f;
    float s = std::sin(half);
    return {n.x * s, n.y * s, n.z * s, std::cos(half)};
}

namespace {

// AngleAxis about an axis already of unit length (a basis axis): normalising
// it would give it back exactly, so the result is the same to the bit, without
// the square root and the divisions. The animators turn every bone this way
// every frame, most of them about one axis: a turn of zero (either sign) needs
// no sine, as sin(+-0) is +-0 and cos(+-0) is 1 exactly.
Quat AngleAxisUnit(float degrees, const Vec3& n) {
    float half = degrees * math::DegToRad * 0.5f;
    if (half == 0.0f) return {n.x * half, n.y * half, n.z * half, 1.0f};
    float s = std::sin(half);
    return {n.x * s, n.y * s, n.z * s, std::cos(half)};
}

}  // namespace

Quat Quat::Euler(const Vec3& degrees) {
    return AngleAxisUnit(degrees.y, Vec3::Up()) * AngleAxisUnit(degrees.x, Vec3::Right()) *
           AngleAxisUnit(degrees.z, Vec3::Forward());
}

Quat Quat::LookRotation(const Vec3& forward, const Vec3& up) {
    Vec3 f = forward.Normalized();
    if (f.SqrLength() < 1e-12f) return Identity();
    Vec3 r = Vec3::Cross(up, f);
    if (r.SqrLength() < 1e-12f) r = Vec3::Cross(Vec3::Forward(), f);
    if (r.SqrLength() < 1e-12f) r = Vec3::Right();
    r = r.Normalized();
    Vec3 u = Vec3::Cross(f, r);
    // Rotation matrix with columns r, u, f.
    float m00 = r.x, m01 = u.x, m02 = f.x;
    float m10 = r.y, m11 = u.y, m12 = f.y;
    float m20 = r.z, m21 = u.z, m22 = f.z;
    float trace = m00 + m11 + m22;
    Quat q;
    if (trace > 0) {
        float s = std::sqrt(trace + 1.0f) * 2.0f;
        q = {(m21 - m12) / s, (m02 - m20) / s, (m10 - m01) / s, 0.25f * s};
    } else if (m00 > m11 && m00 > m22) {
        float s = std::sqrt(1.0f + m00 - m11 - m22) * 2.0f;
        q = {0.25f * s, (m01 + m10) / s, (m02 + m20) / s, (m21 - m12) / s};
    } else if (m11 > m22) {
        float s = std::sqrt(1.0f + m11 - m00 - m22) * 2.0f;
        q = {(m01 + m10) / s, 0.25f * s, (m12 + m21) / s, (m02 - m20) / s};
    } else {
        float s = std::sqrt(1.0f + m22 - m00 - m11) * 2.0f;
        q = {(m02 + m20) / s, (m12 + m21) / s, 0.25f * s, (m10 - m01) / s};
    }
    return q.Normalized();
}

Quat Quat::Slerp(const Quat& a, const Quat& bIn, float t) {
    Quat b = bIn;
    float cosTheta = Dot(a, b);
    if (cosTheta < 0) {
        b = {-b.x, -b.y, -b.z, -b.w};
        cosTheta = -cosTheta;
    }
    if (cosTheta > 0.9995f) {
        Quat q{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t, a.w + (b.w - a.w) * t};
        return q.Normalized();
    }
    float theta = std::acos(cosTheta);
    float sinTheta = std::sin(theta);
    float wa = std::sin((1 - t) * theta) / sinTheta;
    float wb = std::sin(t * theta) / sinTheta;
    return {a.x * wa + b.x * wb, a.y * wa + b.y * wb, a.z * wa + b.z * wb, a.w * wa + b.w * wb};
}

float Quat::Angle(const Quat& a, const Quat& b) {
    float d = std::fabs(Dot(a, b));
    if (d > 1.0f) d = 1.0f;
    return 2.0f * std::acos(d) * math::RadToDeg;
}

Quat Quat::Normalized() const {
    float length = std::sqrt(x * x + y * y + z * z + w * w);
    if (length < 1e-12f) return Identity();
    return {x / length, y / length, z / length, w / length};
}

Quat Quat::operator*(const Quat& o) const {
    return {w * o.x + x * o.w + y * o.z - z * o.y, w * o.y - x * o.z + y * o.w + z * o.x,
            w * o.z + x * o.y - y * o.x + z * o.w, w * o.w - x * o.x - y * o.y - z * o.z};
}

Vec3 Quat::operator*(const Vec3& v) const {
    Vec3 u{x, y, z};
    Vec3 t = Vec3::Cross(u, v) * 2.0f;
    return v + t * w + Vec3::Cross(u, t);
}

static float PositiveDegrees(float radians) {
    float degrees = radians * math::RadToDeg;
    degrees = std::fmod(degrees, 360.0f);
    if (degrees < 0) degrees += 360.0f;
    if (degrees >= 359.9995f) degrees = 0.0f;
    return degrees;
}

Vec3 Quat::EulerAngles() const {
    // Inverse of q = Y * X * Z: read the rotation matrix entries.
    Quat q = Normalized();
    float sinX = 2.0f * (q.w * q.x - q.y * q.z);
    sinX = math::Clamp(sinX, -1.0f, 1.0f);
    float ex, ey, ez;
    if (std::fabs(sinX) > 0.99999f) {
        // Gimbal lock: put all the remaining turn into Y.
        ex = std::copysign(math::Pi / 2.0f, sinX);
        ey = 2.0f * std::atan2(q.y, q.w);
        ez = 0;
    } else {
        ex = std::asin(sinX);
        ey = std::atan2(2.0f * (q.w * q.y + q.x * q.z), 1.0f - 2.0f * (q.x * q.x + q.y * q.y));
        ez = std::atan2(2.0f * (q.w * q.z + q.x * q.y), 1.0f - 2.0f * (q.x * q.x + q.z * q.z));
    }
    return {PositiveDegrees(ex), PositiveDegrees(ey), PositiveDegrees(ez)};
}

}  // namespace epoch

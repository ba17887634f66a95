#pragma once

#include "platform/math/Quat.h"
#include "platform/math/Vec3.h"

namespace epoch {

// A column-major 4x4 matrix: m[column][row]. Used for object placement
// (translation * rotation * scale, which can shear under a non-uniform parent
// scale) and for camera projection.
struct Mat4 {
    float m[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};

    static Mat4 Identity() { return {}; }
    static Mat4 TRS(const Vec3& translation, const Quat& rotation, const Vec3& scale);
    static Mat4 Perspective(float verticalFovDegrees, float aspect, float nearPlane, float farPlane);

    Mat4 operator*(const Mat4& o) const;
    Vec3 MultiplyPoint(const Vec3& p) const;
    Vec3 MultiplyVector(const Vec3& v) const;
    // Full projective transform of a point: returns (x, y, z) / w; w is written out.
    Vec3 MultiplyPointProjective(const Vec3& p, float* wOut = nullptr) const;
    // Inverse of an affine matrix (last row 0 0 0 1).
    Mat4 InverseAffine() const;
    Vec3 Translation() const { return {m[3][0], m[3][1], m[3][2]}; }
    Vec3 Column(int c) const { return {m[c][0], m[c][1], m[c][2]}; }
};

}  // namespace epoch

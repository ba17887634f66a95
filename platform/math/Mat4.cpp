/*
 * Builds placement and projection matrices, combines them, applies them to points and directions,
 * and inverts affine ones. Vectors count as columns on the right, so in a * b the matrix b acts
 * first. Columns 0 to 2 hold where the axes go and column 3 holds the offset.
 */
#include "platform/math/Mat4.h"

#include <cmath>

#include "platform/math/MathUtil.h"

namespace epoch {

// Each scaled axis turned by r is one column of rotation * scale, so no matrix product is needed.
Mat4 Mat4::TRS(const Vec3& t, const Quat& r, const Vec3& s) {
    Mat4 out;
    Vec3 right = r * Vec3{s.x, 0, 0};
    Vec3 up = r * Vec3{0, s.y, 0};
    Vec3 forward = r * Vec3{0, 0, s.z};
    out.m[0][0] = right.x, out.m[0][1] = right.y, out.m[0][2] = right.z, out.m[0][3] = 0;
    out.m[1][0] = up.x, out.m[1][1] = up.y, out.m[1][2] = up.z, out.m[1][3] = 0;
    out.m[2][0] = forward.x, out.m[2][1] = forward.y, out.m[2][2] = forward.z, out.m[2][3] = 0;
    out.m[3][0] = t.x, out.m[3][1] = t.y, out.m[3][2] = t.z, out.m[3][3] = 1;
    return out;
}

Mat4 Mat4::Perspective(float fovDegrees, float aspect, float nearPlane, float farPlane) {
    // Left-handed view space (+Z into the screen), clip depth -1..1.
    Mat4 out;
    float f = 1.0f / std::tan(fovDegrees * math::DegToRad * 0.5f);
    // Clears the identity defaults; a 1 left in m[3][3] would spoil w.
    for (auto& column : out.m)
        for (float& value : column) value = 0;
    out.m[0][0] = f / aspect;
    out.m[1][1] = f;
    // With near 1 and far 3 this is 2 and m[3][2] is -3: z = 1 gives -1 / 1 = -1, and z = 3 gives
    // 3 / 3 = 1.
    out.m[2][2] = (farPlane + nearPlane) / (farPlane - nearPlane);
    // Copies the view depth into w, the divisor in MultiplyPointProjective.
    out.m[2][3] = 1;
    out.m[3][2] = -2.0f * farPlane * nearPlane / (farPlane - nearPlane);
    return out;
}

Mat4 Mat4::operator*(const Mat4& o) const {
    Mat4 out;
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r) {
            float sum = 0;
            for (int k = 0; k < 4; ++k) sum += m[k][r] * o.m[c][k];
            out.m[c][r] = sum;
        }
    return out;
}

Vec3 Mat4::MultiplyPoint(const Vec3& p) const {
    return {m[0][0] * p.x + m[1][0] * p.y + m[2][0] * p.z + m[3][0],
            m[0][1] * p.x + m[1][1] * p.y + m[2][1] * p.z + m[3][1],
            m[0][2] * p.x + m[1][2] * p.y + m[2][2] * p.z + m[3][2]};
}

// Leaves out column 3, so a translation does not affect directions.
Vec3 Mat4::MultiplyVector(const Vec3& v) const {
    return {m[0][0] * v.x + m[1][0] * v.y + m[2][0] * v.z, m[0][1] * v.x + m[1][1] * v.y + m[2][1] * v.z,
            m[0][2] * v.x + m[1][2] * v.y + m[2][2] * v.z};
}

Vec3 Mat4::MultiplyPointProjective(const Vec3& p, float* wOut) const {
    Vec3 v = MultiplyPoint(p);
    float w = m[0][3] * p.x + m[1][3] * p.y + m[2][3] * p.z + m[3][3];
    if (wOut) *wOut = w;
    // Too small to divide by: the undivided point is returned, and the caller can tell from wOut,
    // which is already written.
    if (std::fabs(w) < 1e-12f) return v;
    return v / w;
}

Mat4 Mat4::InverseAffine() const {
    // Invert the 3x3 part by cofactors, then the translation.
    float a = m[0][0], b = m[1][0], c = m[2][0];
    float d = m[0][1], e = m[1][1], f = m[2][1];
    float g = m[0][2], h = m[1][2], i = m[2][2];
    float det = a * (e * i - f * h) - b * (d * i - f * g) + c * (d * h - e * g);
    Mat4 out;
    if (std::fabs(det) < 1e-20f) {
        // A zero scale has no inverse; fall back to undoing the translation only.
        out.m[3][0] = -m[3][0], out.m[3][1] = -m[3][1], out.m[3][2] = -m[3][2];
        return out;
    }
    float inv = 1.0f / det;
    out.m[0][0] = (e * i - f * h) * inv;
    out.m[1][0] = (c * h - b * i) * inv;
    out.m[2][0] = (b * f - c * e) * inv;
    out.m[0][1] = (f * g - d * i) * inv;
    out.m[1][1] = (a * i - c * g) * inv;
    out.m[2][1] = (c * d - a * f) * inv;
    out.m[0][2] = (d * h - e * g) * inv;
    out.m[1][2] = (b * g - a * h) * inv;
    out.m[2][2] = (a * e - b * d) * inv;
    // The inverse offset is minus the old one passed through the inverted 3x3 part, so those nine
    // values must be set first. Scale 2 with offset 6 gives scale 0.5 and offset -3.
    Vec3 t = Translation();
    Vec3 it = out.MultiplyVector(t);
    out.m[3][0] = -it.x, out.m[3][1] = -it.y, out.m[3][2] = -it.z;
    return out;
}

}  // namespace epoch

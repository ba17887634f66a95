#include "platform/physics/ShapeOverlap.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace epoch {
namespace {

// Narrows [enter, exit] to the times at which |p - t * v| <= r, i.e. the times
// at which the two shapes' projections on one axis overlap. Returns false once
// the window is empty: the axis separates the shapes over the whole motion.
bool NarrowOnAxis(float p, float v, float r, float& enter, float& exit) {
    if (v == 0.0f) return std::fabs(p) <= r;
    float t0 = (p - r) / v;
    float t1 = (p + r) / v;
    if (t0 > t1) std::swap(t0, t1);
    enter = std::max(enter, t0);
    exit = std::min(exit, t1);
    return enter <= exit;
}

// Two boxes with the same orientation: in their common frame they are aligned
// boxes, whose Minkowski difference is a box, so three axes decide.
bool AlignedBoxesSwept(const Vec3& t, const Vec3& d, const Vec3& ea, const Vec3& eb) {
    float enter = 0.0f;
    float exit = 1.0f;
    for (int k = 0; k < 3; ++k) {
        if (!NarrowOnAxis(t[k], d[k], ea[k] + eb[k], enter, exit)) return false;
    }
    return true;
}

Vec3 ToLocal(const Vec3 (&axes)[3], const Vec3& v) {
    return {Vec3::Dot(axes[0], v), Vec3::Dot(axes[1], v), Vec3::Dot(axes[2], v)};
}

// Separating-axis test of two oriented boxes over a translation of a: the
// fifteen axes (three faces of each box, nine edge pairs) are the face normals
// of the boxes' Minkowski difference, so the shapes meet during the motion
// exactly when every axis leaves a common window of time.
bool BoxBoxSwept(const CollisionShape& a, const Vec3& motion, const CollisionShape& b) {
    if (a.rotation == b.rotation) {
        if (a.IsAxisAligned()) {
            return AlignedBoxesSwept(b.centre - a.centre, motion, a.halfExtents, b.halfExtents);
        }
        Vec3 axes[3];
        a.Axes(axes);
        return AlignedBoxesSwept(ToLocal(axes, b.centre - a.centre), ToLocal(axes, motion), a.halfExtents,
                                 b.halfExtents);
    }
    // Work in a's frame: a's axes are the unit axes, b's axes are the columns of r.
    Vec3 aAxes[3];
    Vec3 bAxes[3];
    a.Axes(aAxes);
    b.Axes(bAxes);
    float r[3][3];
    float absR[3][3];
    // The epsilon keeps near-parallel edges from producing a zero cross axis that
    // would separate anything.
    constexpr float kParallelEpsilon = 1e-6f;
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            r[i][j] = Vec3::Dot(aAxes[i], bAxes[j]);
            absR[i][j] = std::fabs(r[i][j]) + kParallelEpsilon;
        }
    }
    const Vec3 t = ToLocal(aAxes, b.centre - a.centre);
    const Vec3 d = ToLocal(aAxes, motion);
    const Vec3& ea = a.halfExtents;
    const Vec3& eb = b.halfExtents;
    float enter = 0.0f;
    float exit = 1.0f;

    for (int i = 0; i < 3; ++i) {
        float rb = eb[0] * absR[i][0] + eb[1] * absR[i][1] + eb[2] * absR[i][2];
        if (!NarrowOnAxis(t[i], d[i], ea[i] + rb, enter, exit)) return false;
    }
    for (int j = 0; j < 3; ++j) {
        float p = t[0] * r[0][j] + t[1] * r[1][j] + t[2] * r[2][j];
        float v = d[0] * r[0][j] + d[1] * r[1][j] + d[2] * r[2][j];
        float ra = ea[0] * absR[0][j] + ea[1] * absR[1][j] + ea[2] * absR[2][j];
        if (!NarrowOnAxis(p, v, ra + eb[j], enter, exit)) return false;
    }
    for (int i = 0; i < 3; ++i) {
        int i1 = (i + 1) % 3;
        int i2 = (i + 2) % 3;
        for (int j = 0; j < 3; ++j) {
            int j1 = (j + 1) % 3;
            int j2 = (j + 2) % 3;
            // Axis a_i x b_j expressed with the rotation terms.
            float p = t[i2] * r[i1][j] - t[i1] * r[i2][j];
            float v = d[i2] * r[i1][j] - d[i1] * r[i2][j];
            float ra = ea[i1] * absR[i2][j] + ea[i2] * absR[i1][j];
            float rb = eb[j1] * absR[i][j2] + eb[j2] * absR[i][j1];
            if (!NarrowOnAxis(p, v, ra + rb, enter, exit)) return false;
        }
    }
    return true;
}

float SqrDistanceToBox(const Vec3& local, const Vec3& half) {
    float sum = 0.0f;
    for (int k = 0; k < 3; ++k) {
        float excess = std::fabs(local[k]) - half[k];
        if (excess > 0.0f) sum += excess * excess;
    }
    return sum;
}

// A sphere moving from its centre by motion against a box at rest.
bool SphereBoxSwept(const CollisionShape& sphere, const Vec3& motion, const CollisionShape& box) {
    Vec3 start = sphere.centre - box.centre;
    Vec3 d = motion;
    if (!box.IsAxisAligned()) {
        Vec3 axes[3];
        box.Axes(axes);
        start = ToLocal(axes, start);
        d = ToLocal(axes, d);
    }
    const Vec3& half = box.halfExtents;
    const float rr = sphere.radius * sphere.radius;

    // Clip the centre's path to the box grown by the radius; outside that window
    // the sphere cannot touch.
    float enter = 0.0f;
    float exit = 1.0f;
    for (int k = 0; k < 3; ++k) {
        if (!NarrowOnAxis(-start[k], d[k], half[k] + sphere.radius, enter, exit)) return false;
    }
    // Inside the window the grown box's corners are rounded: the distance from
    // the path to the box is convex in t, so a ternary search finds its least value.
    auto f = [&](float time) { return SqrDistanceToBox(start + d * time, half); };
    if (f(enter) <= rr || f(exit) <= rr) return true;
    if (d.SqrLength() == 0.0f) return false;
    float lo = enter;
    float hi = exit;
    for (int iteration = 0; iteration < 40 && hi - lo > 1e-7f; ++iteration) {
        float m1 = lo + (hi - lo) / 3.0f;
        float m2 = hi - (hi - lo) / 3.0f;
        float f1 = f(m1);
        float f2 = f(m2);
        if (f1 <= rr || f2 <= rr) return true;
        if (f1 < f2) {
            hi = m2;
        } else {
            lo = m1;
        }
    }
    return f(0.5f * (lo + hi)) <= rr;
}

bool SphereSphereSwept(const CollisionShape& a, const Vec3& motion, const CollisionShape& b) {
    Vec3 toB = b.centre - a.centre;
    float length2 = motion.SqrLength();
    float t = length2 > 0.0f ? std::clamp(Vec3::Dot(toB, motion) / length2, 0.0f, 1.0f) : 0.0f;
    float reach = a.radius + b.radius;
    return (toB - motion * t).SqrLength() <= reach * reach;
}

}  // namespace

bool ShapesOverlap(const CollisionShape& a, const CollisionShape& b) {
    return ShapesOverlapSwept(a, Vec3{}, b);
}

bool ShapesOverlapSwept(const CollisionShape& a, const Vec3& motion, const CollisionShape& b) {
    if (a.kind == ShapeKind::Sphere && b.kind == ShapeKind::Sphere) return SphereSphereSwept(a, motion, b);
    if (a.kind == ShapeKind::Box && b.kind == ShapeKind::Box) return BoxBoxSwept(a, motion, b);
    // A box moving against a sphere is the sphere moving the other way against the box.
    if (a.kind == ShapeKind::Sphere) return SphereBoxSwept(a, motion, b);
    return SphereBoxSwept(b, -motion, a);
}

}  // namespace epoch

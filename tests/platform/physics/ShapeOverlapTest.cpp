/*
 * Checks the static and swept overlap tests on spheres and boxes in two ways. Two tables hold
 * placements worked out by hand, with pairs just inside and just outside the limit, and run them
 * with the shapes in both orders. Two further tests draw random shapes and compare the answer with
 * a slower method that shares less code: clipping box edges against the other box, or moving a
 * shape along its path in small steps. Both comparisons leave a thin band around exact contact,
 * where rounding may tip the answer.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>

#include "platform/math/Quat.h"
#include "platform/physics/CollisionShape.h"
#include "platform/physics/ShapeOverlap.h"

namespace epoch {
namespace {

// A box with half extents of 1, turned 45 degrees about the up axis, reaches this far along x and
// z instead of 1.
const float kRoot2 = std::sqrt(2.0f);

// Sizes are given from the centre outwards, so a half of {1, 1, 1} makes a box 2 units wide, and
// two of them touch when their centres are 2 apart.
CollisionShape Box(Vec3 centre, Vec3 half, Quat rotation = Quat::Identity()) {
    return CollisionShape::Box(centre, half, rotation);
}
CollisionShape Ball(Vec3 centre, float radius) {
    return CollisionShape::Sphere(centre, radius);
}

struct OverlapCase {
    std::string name;
    CollisionShape a;
    CollisionShape b;
    bool overlap;
};

TEST(ShapeOverlapTest, StaticCases) {
    const Vec3 unit{1, 1, 1};
    const Quat yaw45 = Quat::AngleAxis(45, Vec3::Up());
    // Touching counts as overlap. The limits come from simple sums: a turned box meets the upright
    // one at a distance of 1 + root 2, so the cases stand 0.02 to either side. The crossing edges
    // lie root 2 from their centres and meet at 2 * root 2. A ball at 1.5 on all three axes is
    // sqrt(3 * 0.25), about 0.866, from the corner at 1, so radius 0.8 misses and 0.9 reaches.
    const OverlapCase cases[] = {
        {"spheres apart", Ball({0, 0, 0}, 1), Ball({3.01f, 0, 0}, 2), false},
        {"spheres overlapping", Ball({0, 0, 0}, 1), Ball({0, 2.5f, 0}, 2), true},
        {"spheres touching", Ball({0, 0, 0}, 1), Ball({3, 0, 0}, 2), true},
        {"boxes touching faces", Box({0, 0, 0}, unit), Box({2, 0, 0}, unit), true},
        {"boxes touching edges", Box({0, 0, 0}, unit), Box({2, 2, 0}, unit), true},
        {"boxes just apart", Box({0, 0, 0}, unit), Box({2.01f, 0, 0}, unit), false},
        {"box inside box", Box({0, 0, 0}, unit * 3), Box({0.5f, 0, 0}, unit * 0.1f), true},
        {"rotated box corner reaches", Box({0, 0, 0}, unit), Box({1 + kRoot2 - 0.02f, 0, 0}, unit, yaw45),
         true},
        {"rotated box corner short", Box({0, 0, 0}, unit), Box({1 + kRoot2 + 0.02f, 0, 0}, unit, yaw45),
         false},
        // Neither box's faces separate these two; only the axis across their crossing edges does.
        {"edges crossing apart", Box({0, 0, 0}, unit, Quat::AngleAxis(45, Vec3::Forward())),
         Box({0, 2 * kRoot2 + 0.05f, 0}, unit, Quat::AngleAxis(45, Vec3::Right())), false},
        {"edges crossing overlapping", Box({0, 0, 0}, unit, Quat::AngleAxis(45, Vec3::Forward())),
         Box({0, 2 * kRoot2 - 0.05f, 0}, unit, Quat::AngleAxis(45, Vec3::Right())), true},
        {"sphere touching box face", Ball({2, 0, 0}, 1), Box({0, 0, 0}, unit), true},
        // Inside the box's world box but beyond its rounded corner.
        {"sphere off box corner", Ball({1.5f, 1.5f, 1.5f}, 0.8f), Box({0, 0, 0}, unit), false},
        {"sphere into box corner", Ball({1.5f, 1.5f, 1.5f}, 0.9f), Box({0, 0, 0}, unit), true},
        {"sphere short of rotated box", Ball({kRoot2 + 0.5f, 0, 0}, 0.45f), Box({0, 0, 0}, unit, yaw45),
         false},
        {"sphere reaches rotated box", Ball({kRoot2 + 0.5f, 0, 0}, 0.55f), Box({0, 0, 0}, unit, yaw45), true},
        {"sphere inside box", Ball({0.2f, 0, 0}, 0.1f), Box({0, 0, 0}, unit), true},
        {"box inside sphere", Box({0, 0, 0}, unit * 0.1f), Ball({0, 0, 0}, 5), true},
    };
    for (const OverlapCase& c : cases) {
        EXPECT_EQ(ShapesOverlap(c.a, c.b), c.overlap) << c.name;
        // The answer must not depend on argument order, though a mixed pair may take a different
        // path for sphere-box than for box-sphere.
        EXPECT_EQ(ShapesOverlap(c.b, c.a), c.overlap) << c.name << " (swapped)";
    }
}

struct SweepCase {
    std::string name;
    CollisionShape a;
    Vec3 motion;
    CollisionShape b;
    bool meets;
};

TEST(ShapeOverlapTest, SweptCases) {
    // One frame at 100 units per second, about 1.67 units. A ball starting at z = -0.9 ends near
    // 0.77, clear of the thin gate at both ends, so a test of the end positions alone would miss
    // the hit.
    const Vec3 frame{0, 0, 100.0f / 60.0f};
    const CollisionShape gate = Box({0, 0, 0}, {1, 1, 0.1f});
    // The near misses are measured across the path. At x = y = 1.4 the ball passes 0.4 * root 2,
    // about 0.57, from the box edge, beyond its radius of 0.5; at 1.3 the distance is about 0.42
    // and it hits. The two spheres have radii adding up to 0.35, so passing at 0.3 meets and at
    // 0.4 does not.
    const SweepCase cases[] = {
        {"projectile through thin gate", Ball({0, 0, -0.9f}, 0.1f), frame, gate, true},
        {"projectile beside thin gate", Ball({1.2f, 0, -0.9f}, 0.1f), frame, gate, false},
        {"projectile stopping short", Ball({0, 0, -3}, 0.1f), frame, gate, false},
        // The path stays within the box grown by the radius but passes the rounded edge.
        {"sphere past a box edge",
         Ball({1.4f, 1.4f, -5}, 0.5f),
         {0, 0, 10},
         Box({0, 0, 0}, {1, 1, 1}),
         false},
        {"sphere grazing a box edge",
         Ball({1.3f, 1.3f, -5}, 0.5f),
         {0, 0, 10},
         Box({0, 0, 0}, {1, 1, 1}),
         true},
        {"box through thin gate", Box({0, 0, -0.9f}, {0.1f, 0.1f, 0.1f}), frame, gate, true},
        {"box through rotated gate", Box({0, 0, -0.9f}, {0.1f, 0.1f, 0.1f}), frame,
         Box({0, 0, 0}, {1, 1, 0.05f}, Quat::AngleAxis(30, Vec3::Up())), true},
        {"box moving away", Box({0, 0, -0.5f}, {0.1f, 0.1f, 0.1f}), -frame, gate, false},
        {"box through sphere", Box({0, 0, -2}, {0.1f, 0.1f, 0.1f}), {0, 0, 4}, Ball({0, 0, 0}, 0.3f), true},
        {"box away from sphere",
         Box({0, 0, -2}, {0.1f, 0.1f, 0.1f}),
         {0, 0, -4},
         Ball({0, 0, 0}, 0.3f),
         false},
        {"sphere through sphere", Ball({0, 0, -2}, 0.1f), {0, 0, 4}, Ball({0, 0.3f, 0}, 0.25f), true},
        {"sphere past sphere", Ball({0, 0, -2}, 0.1f), {0, 0, 4}, Ball({0, 0.4f, 0}, 0.25f), false},
    };
    for (const SweepCase& c : cases) {
        EXPECT_EQ(ShapesOverlapSwept(c.a, c.motion, c.b), c.meets) << c.name;
        // The same meeting seen from the other shape, which moves the other way.
        EXPECT_EQ(ShapesOverlapSwept(c.b, -c.motion, c.a), c.meets) << c.name << " (reversed)";
    }
}

// An independent test for two boxes: convex boxes meet exactly when an edge of
// one crosses the other (an edge with an end inside counts).
bool SegmentMeetsBox(const Vec3& from, const Vec3& to, const CollisionShape& box) {
    // In the box's own frame its faces are aligned with the axes, so the segment p + t * d, with t
    // from 0 to 1, can be clipped against one pair of faces at a time.
    Quat toBox = box.rotation.Inverse();
    Vec3 p = toBox * (from - box.centre);
    Vec3 d = toBox * (to - from);
    float enter = 0, exit = 1;
    for (int k = 0; k < 3; ++k) {
        // A segment parallel to these faces would divide by almost zero below. It either lies
        // outside them for its whole length or is not limited by them at all.
        if (std::fabs(d[k]) < 1e-9f) {
            if (std::fabs(p[k]) > box.halfExtents[k]) return false;
            continue;
        }
        float t0 = (-box.halfExtents[k] - p[k]) / d[k];
        float t1 = (box.halfExtents[k] - p[k]) / d[k];
        // A segment running towards negative k meets the far face first, so the two are put in
        // order before they narrow the range.
        if (t0 > t1) std::swap(t0, t1);
        enter = std::max(enter, t0);
        exit = std::min(exit, t1);
        if (enter > exit) return false;
    }
    return true;
}

bool EdgesMeet(const CollisionShape& a, const CollisionShape& b) {
    for (int axis = 0; axis < 3; ++axis) {
        // A box has four edges along each axis. The two bits of corner pick the signs of the other
        // two coordinates: for axis 0, corner 1 gives the edge at +y, -z, running from -x to +x.
        for (int corner = 0; corner < 4; ++corner) {
            Vec3 local;
            local[(axis + 1) % 3] =
                (corner & 1) ? a.halfExtents[(axis + 1) % 3] : -a.halfExtents[(axis + 1) % 3];
            local[(axis + 2) % 3] =
                (corner & 2) ? a.halfExtents[(axis + 2) % 3] : -a.halfExtents[(axis + 2) % 3];
            Vec3 from = local, to = local;
            from[axis] = -a.halfExtents[axis];
            to[axis] = a.halfExtents[axis];
            if (SegmentMeetsBox(a.centre + a.rotation * from, a.centre + a.rotation * to, b)) return true;
        }
    }
    return false;
}

bool BoxesMeetByEdges(const CollisionShape& a, const CollisionShape& b) {
    // Both directions are needed: when b lies wholly inside a, no edge of a enters b, but the
    // edges of b are inside a.
    return EdgesMeet(a, b) || EdgesMeet(b, a);
}

// Changes the extents and the radius together, so the caller need not know which kind of shape it
// holds. A negative amount shrinks the shape.
CollisionShape Grown(CollisionShape shape, float by) {
    shape.halfExtents += Vec3{by, by, by};
    shape.radius += by;
    return shape;
}

CollisionShape RandomShape(std::mt19937& random, bool box) {
    std::uniform_real_distribution<float> position(-2.0f, 2.0f);
    std::uniform_real_distribution<float> size(0.05f, 1.5f);
    std::uniform_real_distribution<float> angle(-180.0f, 180.0f);
    Vec3 centre{position(random), position(random), position(random)};
    if (!box) return Ball(centre, size(random));
    Vec3 axis = Vec3{position(random), position(random), position(random)} + Vec3{0.01f, 0, 0};
    return Box(centre, {size(random), size(random), size(random)}, Quat::AngleAxis(angle(random), axis));
}

TEST(ShapeOverlapTest, RotatedBoxesAgreeWithAnEdgeCrossingTest) {
    std::mt19937 random(7);
    int decided = 0;
    for (int i = 0; i < 4000; ++i) {
        CollisionShape a = RandomShape(random, true);
        CollisionShape b = RandomShape(random, true);
        // Shrinking and growing a by 0.001 brackets the true shape. If both give the same answer,
        // contact is not within that margin and the result can be held against the real test.
        bool inner = BoxesMeetByEdges(Grown(a, -1e-3f), b);
        bool outer = BoxesMeetByEdges(Grown(a, 1e-3f), b);
        if (inner != outer) continue;  // too close to touching for float arithmetic to settle
        ++decided;
        ASSERT_EQ(ShapesOverlap(a, b), inner) << "case " << i;
    }
    // Guards against the comparison passing because too many pairs were skipped as undecided.
    EXPECT_GT(decided, 3500);
}

TEST(ShapeOverlapTest, SweepsAgreeWithFineSteps) {
    std::mt19937 random(11);
    std::uniform_real_distribution<float> travel(-3.0f, 3.0f);
    constexpr int kSteps = 600;
    // The longest motion is 3 on all three axes, about 5.2 units, so one of 600 steps covers less
    // than 0.009.
    constexpr float kSlack = 0.02f;  // more than one step of the longest motion
    for (int i = 0; i < 1500; ++i) {
        // The two remainders bring up all four pairings: i = 0 is box against sphere, 1 sphere
        // against box, 2 box against box and 3 sphere against sphere.
        CollisionShape a = RandomShape(random, i % 2 == 0);
        CollisionShape b = RandomShape(random, i % 3 != 0);
        // Spreads b over twice the range, so that more pairs start apart and the motion decides
        // the outcome.
        b.centre = b.centre * 2.0f;
        Vec3 motion{travel(random), travel(random), travel(random)};
        bool swept = ShapesOverlapSwept(a, motion, b);
        bool stepped = false;
        bool steppedGrown = false;
        for (int s = 0; s <= kSteps && !stepped; ++s) {
            Vec3 at = a.centre + motion * (static_cast<float>(s) / kSteps);
            stepped = ShapesOverlap(a.MovedTo(at), b);
            steppedGrown = steppedGrown || ShapesOverlap(Grown(a.MovedTo(at), kSlack), b);
        }
        // Whatever a fine stepping meets, the sweep meets; what the sweep meets, a slightly grown stepping
        // meets.
        if (stepped) {
            ASSERT_TRUE(swept) << "case " << i;
        }
        if (swept) {
            ASSERT_TRUE(stepped || steppedGrown) << "case " << i;
        }
    }
}

}  // namespace
}  // namespace epoch

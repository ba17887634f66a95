#pragma once

#include "platform/math/Vec3.h"
#include "platform/physics/CollisionShape.h"

namespace epoch {

// Narrowphase tests between two world-space shapes. Shapes that only touch
// count as overlapping, like in the broadphase. Rotations must be unit
// quaternions; ContactWorld normalises them on the way in.

// Whether the two shapes overlap where they are.
bool ShapesOverlap(const CollisionShape& a, const CollisionShape& b);

// Whether shape a, translated from where it is by t * motion for some t in
// [0, 1] (keeping its rotation), overlaps b at any moment. For two movers, pass
// a's motion minus b's motion and both shapes at their starting places. The
// result is exact for translations; this is what keeps a fast projectile from
// jumping over a thin gate between two steps.
bool ShapesOverlapSwept(const CollisionShape& a, const Vec3& motion, const CollisionShape& b);

}  // namespace epoch

#pragma once

#include <cstddef>
#include <vector>

#include "platform/math/Quat.h"
#include "platform/math/Vec3.h"

namespace epoch {

// Where a follower stands on a path: the point, and the rotation that looks along the path.
struct PathPlacement {
    Vec3 position;
    Quat rotation;
};

// A smooth curve through authored control points, addressed by percent of its length.
//
// The curve is a centripetal Catmull-Rom spline. It passes through every control point, and the
// centripetal knot spacing keeps it free of loops, cusps and overshoot where the authored points
// are unevenly spaced (a tight corner after a long straight), which the uniform variant is not.
// The ends are extended by mirroring the neighbouring point, so a path of two points is exactly
// the straight line between them.
//
// Percent is by distance: 0.5 is halfway along the length whatever the spacing of the points.
// An arc-length table built at construction (a sample at least every metre, each interval
// integrated with Gauss-Legendre quadrature) maps distance to curve parameter; lookups refine
// the table's guess with Newton steps, so distances are exact to far below a millimetre even on
// a track of several hundred metres.
//
// Control points are in whatever space the caller keeps them (world or path-local); every
// result is in that same space. Consecutive duplicate points are merged and non-finite ones
// dropped. With fewer than two distinct points the path is invalid: zero length, every query
// answers the first point (or the origin), facing +Z. The caller logs that, as only it knows
// which asset is at fault.
class Path {
public:
    // An invalid, zero-length path at the origin.
    Path();
    explicit Path(std::vector<Vec3> controlPoints);

    bool IsValid() const { return !segments.empty(); }
    // The points as given (before merging duplicates).
    const std::vector<Vec3>& ControlPoints() const { return controlPoints; }
    double Length() const { return length; }

    // The percent arguments are clamped to [0, 1]; NaN counts as 0.
    Vec3 PositionAtPercent(double percent) const;
    // Unit direction of travel.
    Vec3 TangentAtPercent(double percent) const;
    // Looks along the tangent with world up.
    Quat RotationAtPercent(double percent) const;
    PathPlacement PlacementAtPercent(double percent) const;

    // Distance and percent convert through the length; the distance is clamped to [0, Length()].
    double PercentAtDistance(double distance) const;
    double DistanceAtPercent(double percent) const;

    // Percent of the point on the path nearest to the given point. Linear in the table size,
    // meant for set-up (placing a mark at an authored object), not for every frame.
    double ClosestPercent(const Vec3& point) const;

private:
    // One cubic piece, p(u) = ((a u + b) u + c) u + d for u in [0, 1], in double precision.
    // The derivative's coefficients 3a and 2b are kept beside them: the speed is evaluated
    // about twenty times a lookup, and 3.0 * a and 2.0 * b round the same stored as computed.
    struct Segment {
        double a[3];
        double b[3];
        double c[3];
        double d[3];
        double a3[3];
        double b2[3];
    };
    // A row of the arc-length table: the parameter and the distance from the start.
    struct Sample {
        std::size_t segment;
        double u;
        double distance;
    };
    // A position on the curve in parameter form.
    struct CurvePoint {
        std::size_t segment;
        double u;
    };

    void BuildSegments(const std::vector<Vec3>& points);
    void BuildTable();
    CurvePoint PointAtDistance(double distance) const;
    // Length of segment `segment` between parameters u0 and u1.
    double ArcLength(std::size_t segment, double u0, double u1) const;
    double Speed(std::size_t segment, double u) const;
    Vec3 Evaluate(const CurvePoint& point) const;
    Vec3 Derivative(const CurvePoint& point) const;
    Vec3 TangentAt(const CurvePoint& point) const;
    double DistanceAt(std::size_t sampleIndex, double u) const;

    std::vector<Vec3> controlPoints;
    // Where every query lands on an invalid path.
    Vec3 origin;
    std::vector<Segment> segments;
    // Segment chord directions, the fallback tangent where the derivative vanishes.
    std::vector<Vec3> chordDirections;
    std::vector<Sample> table;
    double length = 0;
};

}  // namespace epoch

#include "platform/path/Path.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

namespace epoch {

namespace {

// Points closer than this are one point; a zero-length piece would have no direction.
constexpr double kMergeDistance = 1e-5;
// The arc-length table keeps a sample at least every this many units along each piece's chord,
// and never fewer than kMinSamplesPerSegment per piece (a short piece may still bend sharply).
constexpr double kSampleSpacing = 1.0;
constexpr std::size_t kMinSamplesPerSegment = 8;
constexpr std::size_t kMaxSamplesPerSegment = 1 << 16;
constexpr int kNewtonSteps = 3;
constexpr int kClosestRefineSteps = 40;

// Five-point Gauss-Legendre rule on [-1, 1]: exact for polynomials up to degree 9, and the speed
// along a cubic is smooth, so one application per table interval is accurate to rounding.
constexpr double kGaussNodes[5] = {0.0, -0.5384693101056831, 0.5384693101056831, -0.9061798459386640,
                                   0.9061798459386640};
constexpr double kGaussWeights[5] = {0.5688888888888889, 0.4786286704993665, 0.4786286704993665,
                                     0.2369268850561891, 0.2369268850561891};

struct Vec3d {
    double x = 0;
    double y = 0;
    double z = 0;

    Vec3d operator+(const Vec3d& o) const { return {x + o.x, y + o.y, z + o.z}; }
    Vec3d operator-(const Vec3d& o) const { return {x - o.x, y - o.y, z - o.z}; }
    Vec3d operator*(double s) const { return {x * s, y * s, z * s}; }
    double Length() const { return std::sqrt(x * x + y * y + z * z); }
};

Vec3d ToDouble(const Vec3& v) {
    return {v.x, v.y, v.z};
}

void Store(const Vec3d& v, double (&out)[3]) {
    out[0] = v.x;
    out[1] = v.y;
    out[2] = v.z;
}

// |p'(u)| of one piece: ((3a u + 2b) u + c) per axis, summed in axis order as the table was built.
inline double SpeedOf(const double (&a3)[3], const double (&b2)[3], const double (&c)[3], double u) {
    const double x = (a3[0] * u + b2[0]) * u + c[0];
    const double y = (a3[1] * u + b2[1]) * u + c[1];
    const double z = (a3[2] * u + b2[2]) * u + c[2];
    double squared = x * x;
    squared += y * y;
    squared += z * z;
    return std::sqrt(squared);
}

// Bit for bit (the web build's library has no std::bit_cast).
bool SameBits(double a, double b) {
    return std::memcmp(&a, &b, sizeof(double)) == 0;
}

double ClampPercent(double percent) {
    if (!(percent > 0.0)) return 0.0;  // also NaN
    return percent < 1.0 ? percent : 1.0;
}

}  // namespace

Path::Path() = default;

Path::Path(std::vector<Vec3> points) : controlPoints(std::move(points)) {
    std::vector<Vec3> distinct;
    distinct.reserve(controlPoints.size());
    for (const Vec3& point : controlPoints) {
        if (!std::isfinite(point.x) || !std::isfinite(point.y) || !std::isfinite(point.z)) continue;
        if (!distinct.empty() && (ToDouble(point) - ToDouble(distinct.back())).Length() < kMergeDistance) {
            continue;
        }
        distinct.push_back(point);
    }
    if (!distinct.empty()) origin = distinct.front();
    if (distinct.size() < 2) return;
    BuildSegments(distinct);
    BuildTable();
    // Points at the far end of the float range can still give a length that is not a
    // number; such a path cannot be followed and is invalid like one with a single point.
    if (!std::isfinite(length)) {
        segments.clear();
        chordDirections.clear();
        table.clear();
        length = 0;
    }
}

void Path::BuildSegments(const std::vector<Vec3>& points) {
    const std::size_t count = points.size();
    segments.reserve(count - 1);
    chordDirections.reserve(count - 1);
    for (std::size_t i = 0; i + 1 < count; ++i) {
        const Vec3d p1 = ToDouble(points[i]);
        const Vec3d p2 = ToDouble(points[i + 1]);
        // Past the ends, mirror the neighbour so the end tangent follows the first and last piece.
        const Vec3d p0 = i > 0 ? ToDouble(points[i - 1]) : p1 * 2.0 - p2;
        const Vec3d p3 = i + 2 < count ? ToDouble(points[i + 2]) : p2 * 2.0 - p1;

        // Centripetal knot intervals: the square root of each chord length.
        const double t01 = std::sqrt((p1 - p0).Length());
        const double t12 = std::sqrt((p2 - p1).Length());
        const double t23 = std::sqrt((p3 - p2).Length());

        // Tangents of the non-uniform Catmull-Rom piece, rescaled to the unit parameter of the piece.
        const Vec3d m1 =
            ((p1 - p0) * (1.0 / t01) - (p2 - p0) * (1.0 / (t01 + t12)) + (p2 - p1) * (1.0 / t12)) * t12;
        const Vec3d m2 =
            ((p2 - p1) * (1.0 / t12) - (p3 - p1) * (1.0 / (t12 + t23)) + (p3 - p2) * (1.0 / t23)) * t12;

        // Hermite form to power basis.
        Segment segment{};
        Store(p1 * 2.0 - p2 * 2.0 + m1 + m2, segment.a);
        Store(p1 * -3.0 + p2 * 3.0 - m1 * 2.0 - m2, segment.b);
        Store(m1, segment.c);
        Store(p1, segment.d);
        for (int axis = 0; axis < 3; ++axis) {
            segment.a3[axis] = 3.0 * segment.a[axis];
            segment.b2[axis] = 2.0 * segment.b[axis];
        }
        segments.push_back(segment);
        chordDirections.push_back((points[i + 1] - points[i]).Normalized());
    }
}

void Path::BuildTable() {
    double distance = 0;
    for (std::size_t s = 0; s < segments.size(); ++s) {
        const double chord = (Evaluate({s, 1.0}) - Evaluate({s, 0.0})).Length();
        // Clamped as a double: a chord beyond the range of size_t (points far apart, or not a
        // number at all) must not reach the conversion.
        const double wanted = std::ceil(chord / kSampleSpacing);
        std::size_t count = kMinSamplesPerSegment;
        if (wanted >= static_cast<double>(kMaxSamplesPerSegment))
            count = kMaxSamplesPerSegment;
        else if (wanted > static_cast<double>(kMinSamplesPerSegment))
            count = static_cast<std::size_t>(wanted);
        for (std::size_t k = 0; k < count; ++k) {
            const double u0 = static_cast<double>(k) / static_cast<double>(count);
            const double u1 = static_cast<double>(k + 1) / static_cast<double>(count);
            table.push_back({s, u0, distance});
            distance += ArcLength(s, u0, u1);
        }
    }
    table.push_back({segments.size() - 1, 1.0, distance});
    length = distance;
}

double Path::Speed(std::size_t segment, double u) const {
    const Segment& s = segments[segment];
    return SpeedOf(s.a3, s.b2, s.c, u);
}

double Path::ArcLength(std::size_t segment, double u0, double u1) const {
    const Segment& s = segments[segment];
    const double half = 0.5 * (u1 - u0);
    const double middle = 0.5 * (u1 + u0);
    double sum = 0;
    for (int i = 0; i < 5; ++i)
        sum += kGaussWeights[i] * SpeedOf(s.a3, s.b2, s.c, middle + half * kGaussNodes[i]);
    return sum * half;
}

Vec3 Path::Evaluate(const CurvePoint& point) const {
    const Segment& s = segments[point.segment];
    const double u = point.u;
    double out[3];
    for (int axis = 0; axis < 3; ++axis) {
        out[axis] = ((s.a[axis] * u + s.b[axis]) * u + s.c[axis]) * u + s.d[axis];
    }
    return {static_cast<float>(out[0]), static_cast<float>(out[1]), static_cast<float>(out[2])};
}

Vec3 Path::Derivative(const CurvePoint& point) const {
    const Segment& s = segments[point.segment];
    const double u = point.u;
    double out[3];
    for (int axis = 0; axis < 3; ++axis) out[axis] = (s.a3[axis] * u + s.b2[axis]) * u + s.c[axis];
    return {static_cast<float>(out[0]), static_cast<float>(out[1]), static_cast<float>(out[2])};
}

Vec3 Path::TangentAt(const CurvePoint& point) const {
    const Vec3 derivative = Derivative(point);
    if (derivative.SqrLength() > 1e-12f) return derivative.Normalized();
    return chordDirections[point.segment];
}

double Path::DistanceAt(std::size_t sampleIndex, double u) const {
    const Sample& sample = table[sampleIndex];
    return sample.distance + ArcLength(sample.segment, sample.u, u);
}

Path::CurvePoint Path::PointAtDistance(double distance) const {
    distance = std::clamp(distance, 0.0, length);
    // The table interval holding the distance: the last sample at or before it.
    auto after = std::upper_bound(table.begin(), table.end(), distance,
                                  [](double d, const Sample& sample) { return d < sample.distance; });
    std::size_t index = after == table.begin() ? 0 : static_cast<std::size_t>(after - table.begin()) - 1;
    index = std::min(index, table.size() - 2);
    const Sample& start = table[index];
    const Sample& end = table[index + 1];
    const double u0 = start.u;
    const double u1 = end.segment == start.segment ? end.u : 1.0;
    const double span = end.distance - start.distance;
    if (span <= 0) return {start.segment, u0};

    // Linear guess inside the interval, then Newton on arc length (its derivative is the speed).
    double u = u0 + (u1 - u0) * (distance - start.distance) / span;
    for (int step = 0; step < kNewtonSteps; ++step) {
        const double error = start.distance + ArcLength(start.segment, u0, u) - distance;
        const double speed = Speed(start.segment, u);
        if (speed < 1e-12) break;
        const double next = std::clamp(u - error / speed, u0, u1);
        // A step that lands on the bits it started from would land there again: every later
        // step computes the same numbers from the same u, so the answer is already final.
        if (SameBits(next, u)) break;
        u = next;
    }
    return {start.segment, u};
}

Vec3 Path::PositionAtPercent(double percent) const {
    if (!IsValid()) return origin;
    return Evaluate(PointAtDistance(ClampPercent(percent) * length));
}

Vec3 Path::TangentAtPercent(double percent) const {
    if (!IsValid()) return Vec3::Forward();
    return TangentAt(PointAtDistance(ClampPercent(percent) * length));
}

Quat Path::RotationAtPercent(double percent) const {
    return PlacementAtPercent(percent).rotation;
}

PathPlacement Path::PlacementAtPercent(double percent) const {
    if (!IsValid()) return {origin, Quat::Identity()};
    const CurvePoint point = PointAtDistance(ClampPercent(percent) * length);
    return {Evaluate(point), Quat::LookRotation(TangentAt(point), Vec3::Up())};
}

double Path::PercentAtDistance(double distance) const {
    if (length <= 0 || !(distance > 0)) return 0.0;
    return distance >= length ? 1.0 : distance / length;
}

double Path::DistanceAtPercent(double percent) const {
    return ClampPercent(percent) * length;
}

double Path::ClosestPercent(const Vec3& point) const {
    if (!IsValid()) return 0.0;
    const auto squaredDistance = [&](std::size_t segment, double u) {
        return static_cast<double>((Evaluate({segment, u}) - point).SqrLength());
    };

    // Nearest table sample first, then a golden-section search in the intervals on either side.
    std::size_t nearest = 0;
    double nearestSquared = squaredDistance(table[0].segment, table[0].u);
    for (std::size_t i = 1; i < table.size(); ++i) {
        const double squared = squaredDistance(table[i].segment, table[i].u);
        if (squared < nearestSquared) {
            nearestSquared = squared;
            nearest = i;
        }
    }

    double bestDistance = table[nearest].distance;
    double bestSquared = nearestSquared;
    const std::size_t first = nearest > 0 ? nearest - 1 : 0;
    const std::size_t last = std::min(nearest, table.size() - 2);
    constexpr double kInverseGolden = 0.6180339887498949;
    for (std::size_t interval = first; interval <= last; ++interval) {
        const Sample& start = table[interval];
        const Sample& end = table[interval + 1];
        double low = start.u;
        double high = end.segment == start.segment ? end.u : 1.0;
        double left = high - kInverseGolden * (high - low);
        double right = low + kInverseGolden * (high - low);
        double leftValue = squaredDistance(start.segment, left);
        double rightValue = squaredDistance(start.segment, right);
        for (int step = 0; step < kClosestRefineSteps; ++step) {
            if (leftValue < rightValue) {
                high = right;
                right = left;
                rightValue = leftValue;
                left = high - kInverseGolden * (high - low);
                leftValue = squaredDistance(start.segment, left);
            } else {
                low = left;
                left = right;
                leftValue = rightValue;
                right = low + kInverseGolden * (high - low);
                rightValue = squaredDistance(start.segment, right);
            }
        }
        const double u = 0.5 * (low + high);
        const double squared = squaredDistance(start.segment, u);
        if (squared < bestSquared) {
            bestSquared = squared;
            bestDistance = DistanceAt(interval, u);
        }
    }
    return PercentAtDistance(bestDistance);
}

}  // namespace epoch

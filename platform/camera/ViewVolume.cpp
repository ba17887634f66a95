#include "platform/camera/ViewVolume.h"

#include <algorithm>
#include <cmath>

#include "platform/camera/Camera.h"

namespace epoch {

ViewVolume::ViewVolume(const Mat4& viewProjection) {
    // A point p is inside when -w <= x, y, z <= w in clip space: each bound is a plane of the
    // matrix's rows (the last row plus or minus one of the first three).
    const auto row = [&](int r) {
        return std::array<float, 4>{viewProjection.m[0][r], viewProjection.m[1][r], viewProjection.m[2][r],
                                    viewProjection.m[3][r]};
    };
    const std::array<float, 4> w = row(3);
    for (int axis = 0; axis < 3; ++axis) {
        const std::array<float, 4> r = row(axis);
        for (int side = 0; side < 2; ++side) {
            const float sign = side == 0 ? 1.0f : -1.0f;
            Plane& plane = planes[static_cast<std::size_t>(axis * 2 + side)];
            plane.normal = {w[0] + sign * r[0], w[1] + sign * r[1], w[2] + sign * r[2]};
            plane.offset = w[3] + sign * r[3];
            const float length = plane.normal.Length();
            if (length > 0) {
                plane.normal = plane.normal * (1.0f / length);
                plane.offset /= length;
            }
        }
    }
}

ViewVolume ViewVolume::Of(const Camera& camera) {
    const float aspect = std::max(camera.Aspect(), kWidestAspect);
    return ViewVolume(camera.ProjectionMatrix(aspect) * camera.ViewMatrix());
}

bool ViewVolume::MayShow(const Vec3& centre, float radius) const {
    for (const Plane& plane : planes)
        if (Vec3::Dot(plane.normal, centre) + plane.offset < -radius) return false;
    return true;
}

}  // namespace epoch

#pragma once

#include <array>

#include "platform/math/Mat4.h"
#include "platform/math/Vec3.h"

namespace epoch {

class Camera;

// The part of the world a camera can draw: the six planes of its view (the sides, the near
// and the far clip), each facing in. Asks whether a sphere may show; a sphere that crosses a
// plane counts as inside, so the answer errs towards "may show".
class ViewVolume {
public:
    // The widest picture a front-end draws a camera into. A camera that draws to the screen
    // knows its aspect only through the device's screen size, which a tool or a test drawing
    // a picture of another shape may leave as it was: the sides are taken at least this wide.
    static constexpr float kWidestAspect = 2.0f;

    ViewVolume() = default;
    // From a view-projection matrix (clip depth -1..1).
    explicit ViewVolume(const Mat4& viewProjection);
    // The camera's view as it stands, at its aspect or kWidestAspect, whichever is wider.
    static ViewVolume Of(const Camera& camera);

    bool MayShow(const Vec3& centre, float radius) const;

private:
    struct Plane {
        Vec3 normal;
        float offset = 0;
    };
    std::array<Plane, 6> planes{};
};

}  // namespace epoch

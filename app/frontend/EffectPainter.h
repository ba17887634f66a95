#pragma once

#include <cstdint>
#include <vector>

#include "app/frontend/QuadBatch.h"
#include "app/frontend/TextMesher.h"
#include "platform/math/Vec3.h"

namespace epoch {

class RenderWorld;

// Gathers the world's sprites into quads for one camera: 3D labels (turned to the
// camera when they ask to be), particles as round dots that fade and shrink with
// age, and trails as ribbons facing the camera from the object back to the oldest
// point. Screen bursts are gathered separately, in pixels, for the interface pass.
class EffectPainter {
public:
    // The camera the sprites face.
    struct View {
        Vec3 position;
        Vec3 right{1, 0, 0};
        Vec3 up{0, 1, 0};
        std::uint32_t cullingMask = 0xFFFFFFFFu;
    };

    explicit EffectPainter(const TextMesher& textMesher);

    // Labels, particles and trails of objects on a layer in the view's mask; gameTime
    // ages the trail points.
    void PaintWorld(const RenderWorld& world, const View& view, double gameTime, QuadBatch& batch);
    // The sprites of the screen bursts in flight that have not arrived yet, in pixels.
    void PaintScreenBursts(const RenderWorld& world, QuadBatch& batch) const;

private:
    void PaintLabels(const RenderWorld& world, const View& view, QuadBatch& batch) const;
    void PaintParticles(const RenderWorld& world, const View& view, QuadBatch& batch) const;
    void PaintTrails(const RenderWorld& world, const View& view, double gameTime, QuadBatch& batch);

    const TextMesher& text;
    std::vector<Vec3> ribbon;
    std::vector<float> ribbonAge;
};

}  // namespace epoch

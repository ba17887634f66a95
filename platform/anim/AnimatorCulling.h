#pragma once

#include <vector>

#include "platform/camera/ViewVolume.h"
#include "platform/scene/Engine.h"
#include "platform/scene/Handle.h"

namespace epoch {

class Animator;

// The pass that poses the culled animators of a seen run that a camera may show (see
// AnimatorCullingMode). Animators that skipped their pose in the per-frame step are handed
// to it; once the frame has settled (the cameras placed by the late systems, just before the
// end of the frame and the drawing), it poses those whose culling sphere a drawing camera's
// view may hold, at the time of their advance. A run with no camera at all poses them all:
// what reads the scene then is not a picture (a tool, a test), and it reads it posed.
//
// The front-end that draws tells the pass its draw distance: beyond it, from a camera that
// clears to a solid colour, nothing shows (its fog ends there, in the sky's colour), so an
// animator farther away than that is not posed though the far clip would hold it.
//
// Created on demand by the first animator that hands itself over; steady frames allocate
// nothing once its lists have grown to their peak.
class AnimatorCulling final : public FrameSystem {
public:
    explicit AnimatorCulling(Engine& owningEngine);
    ~AnimatorCulling() override;
    AnimatorCulling(const AnimatorCulling&) = delete;
    AnimatorCulling& operator=(const AnimatorCulling&) = delete;

    // The engine's pass, created and installed if it has none yet.
    static AnimatorCulling& Of(Engine& engine);

    // Poses the animator in this frame's pass if a camera may show it.
    void Defer(Animator& animator);
    std::size_t DeferredCount() const { return deferred.size(); }

    // The distance from a camera clearing to a solid colour beyond which nothing shows; 0 (the
    // default) or less: the far clip alone.
    void SetDrawDistance(float distance) { drawDistance = distance; }
    float DrawDistance() const { return drawDistance; }

    // The frame's pass; the engine calls it in the before-draw phase.
    void PoseVisible();

    void Step(Phase phase) override;

private:
    bool MayShow(const Animator& animator) const;

    Engine& engine;
    std::vector<ComponentHandle<Animator>> deferred;
    // A camera's view this frame; `reach` > 0 bounds it by the draw distance from `position`.
    struct View {
        ViewVolume volume;
        Vec3 position;
        float reach = 0;
    };
    std::vector<View> views;
    float drawDistance = 0;
};

}  // namespace epoch

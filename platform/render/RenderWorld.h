#pragma once

#include <cstdint>
#include <vector>

#include "platform/camera/PostProcessVolume.h"
#include "platform/render/ActiveScreenBurst.h"
#include "platform/render/ComponentList.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleEffect.h"
#include "platform/render/ScreenBurst.h"
#include "platform/render/TextLabel3D.h"
#include "platform/render/Trail.h"
#include "platform/scene/Engine.h"

namespace epoch {

// What there is to draw, for the front-end to walk each frame without visiting the
// scene: dense lists of the enabled mesh renderers, 3D labels, particle effects,
// trails and post-processing volumes on active objects (components join in their
// enable step and leave in their disable step), and the screen bursts in flight.
//
// Late in each frame it steps the particle effects and trails in game time and the
// screen bursts in their own clock. Nothing in that step allocates once the lists
// have grown to their peak size. Only the effects with a burst to launch or particles
// in flight are stepped (an effect joins that short list when played and leaves it
// when its last particle dies), in the order of the dense list, so the bursts that
// launch in one step draw the engine's random numbers in the same order as a walk
// of every effect would.
//
// Components create it on demand in their enable step.
class RenderWorld final : public FrameSystem {
public:
    explicit RenderWorld(Engine& owningEngine);
    ~RenderWorld() override;
    RenderWorld(const RenderWorld&) = delete;
    RenderWorld& operator=(const RenderWorld&) = delete;

    // The engine's render world, created and installed if it has none yet.
    static RenderWorld& Of(Engine& engine);

    const ComponentList<MeshRenderer>& MeshRenderers() const { return meshRenderers; }
    const ComponentList<TextLabel3D>& TextLabels() const { return textLabels; }
    const ComponentList<ParticleEffect>& ParticleEffects() const { return particleEffects; }
    const ComponentList<Trail>& Trails() const { return trails; }
    const ComponentList<PostProcessVolume>& Volumes() const { return volumes; }

    // The volume whose settings apply: the highest priority, on a tie the one enabled
    // last; nullptr when there is none.
    PostProcessVolume* ActiveVolume() const;

    // Starts a screen burst and returns its id (never 0).
    std::uint32_t StartScreenBurst(const ScreenBurst& burst);
    // Drops a burst before it is done; an unknown id does nothing.
    void StopScreenBurst(std::uint32_t id);
    // The burst with this id while it is in flight, else nullptr. Valid until the next step.
    const ActiveScreenBurst* FindScreenBurst(std::uint32_t id) const;
    const std::vector<ActiveScreenBurst>& ScreenBursts() const { return screenBursts; }

    void Step(Phase phase) override;

    // Set by a run that nothing draws (headless): what is made only to be drawn
    // (merged scenery meshes) may be left unmade. Play does not read it.
    void SetUnseen(bool value) { unseenRun = value; }
    bool Unseen() const { return unseenRun; }

private:
    friend class MeshRenderer;
    friend class TextLabel3D;
    friend class ParticleEffect;
    friend class Trail;
    friend class PostProcessVolume;

    void AddVolume(PostProcessVolume& volume);
    void RemoveVolume(PostProcessVolume& volume) { volumes.Remove(volume); }
    // Where a burst's sprites fly to now; `fallback` when its target cannot be placed.
    Vec2 BurstTarget(const ScreenBurst& burst, Vec2 fallback) const;
    void StepEffects(float dt);

    Engine& engine;
    bool unseenRun = false;
    ComponentList<MeshRenderer> meshRenderers{&MeshRenderer::listSlot};
    ComponentList<TextLabel3D> textLabels{&TextLabel3D::listSlot};
    ComponentList<ParticleEffect> particleEffects{&ParticleEffect::listSlot};
    // The effects that may be busy (ParticleEffect::inBusyList); the gone, disabled and idle
    // ones are dropped at the next step.
    std::vector<ComponentHandle<ParticleEffect>> busyEffects;
    ComponentList<Trail> trails{&Trail::listSlot};
    ComponentList<PostProcessVolume> volumes{&PostProcessVolume::listSlot};
    std::uint64_t volumeStamp = 0;

    std::vector<ActiveScreenBurst> screenBursts;
    std::uint32_t nextBurstId = 1;
};

}  // namespace epoch

#include "platform/scene/Engine.h"

#include <algorithm>

#include "platform/scene/SceneObject.h"

namespace epoch {

Engine::Engine(std::uint64_t seed)
    : random(seed),
      world(std::make_unique<World>(*this, handles)),
      routines(log),
      liveness(handles),
      tweens(log),
      scenes(*this) {
    tweens.SetLiveness(&liveness);
}

Engine::~Engine() {
    // Components get their disable and destroy steps, so they can let go of what they hold.
    world->TearDownAll();
}

void Engine::Tick(float realDelta) {
    inFrame = true;
    time.BeginFrame(realDelta);
    const std::uint64_t frame = time.FrameCount();

    // The frame, in this order:
    //  1. input and interface events (pointer state, clicks, app pause from the device)
    //  2. before-first-frame steps of components enabled since the last frame, so no
    //     component hears a contact before its first-frame step
    //  3. physics step: bodies move, contact begins are delivered
    //  4. before-first-frame steps of components that have not had theirs (those
    //     enabled by contact handlers)
    //  5. per-frame steps, in execution order
    //  6. routines and delayed calls whose wait is over
    //  7. tweens
    //  8. late systems (audio mixing, camera blends) that read the settled scene
    //  9. before-draw systems that finish what is drawn from it (the culled animators that a
    //     camera may show are posed)
    // 10. end of frame: deferred destructions, then a pending scene load
    RunSystems(FrameSystem::Phase::Input);
    world->RunStartPhase();
    RunSystems(FrameSystem::Phase::Physics);
    world->RunStartPhase();
    world->RunUpdatePhase();
    routines.Step(time.DeltaTime(), time.UnscaledDeltaTime(), frame);
    tweens.Step(time.DeltaTime(), time.UnscaledDeltaTime());
    RunSystems(FrameSystem::Phase::LateFrame);
    RunSystems(FrameSystem::Phase::BeforeDraw);
    world->RunEndOfFrame();
    scenes.ApplyPendingLoad();
    inFrame = false;
}

void Engine::StepFrames(int frames, float dt) {
    for (int i = 0; i < frames; ++i) Tick(dt);
}

void Engine::RaiseAppPause(bool paused) {
    world->BroadcastAppPause(paused);
}

void Engine::AddSystem(FrameSystem* system) {
    systems.push_back(system);
}

void Engine::RemoveSystem(FrameSystem* system) {
    systems.erase(std::remove(systems.begin(), systems.end(), system), systems.end());
}

void Engine::RunSystems(FrameSystem::Phase phase) {
    for (std::size_t i = 0; i < systems.size(); ++i) systems[i]->Step(phase);
}

}  // namespace epoch

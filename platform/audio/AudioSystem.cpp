/*
 * Registers itself with the engine for frame steps and moves the mixer's clock by unscaled frame
 * time, unless a device drives it.
 */
#include "platform/audio/AudioSystem.h"

namespace epoch {

AudioSystem::AudioSystem(Engine& owningEngine) : engine(owningEngine), mixer(owningEngine.GetLog()) {
    engine.AddSystem(this);
}

AudioSystem::~AudioSystem() {
    // The capture buffer is declared after the mixer and so destroyed before it; detach it first.
    mixer.SetCapture(nullptr);
    engine.RemoveSystem(this);
}

AudioSystem& AudioSystem::Of(Engine& engine) {
    if (AudioSystem* system = engine.Services().Get<AudioSystem>()) return *system;
    return engine.Services().Add(std::make_unique<AudioSystem>(engine));
}

void AudioSystem::StartCapture() {
    captured.clear();
    capturing = true;
    mixer.SetCapture(&captured);
}

void AudioSystem::Step(Phase phase) {
    if (phase != Phase::LateFrame || deviceDriven) return;
    mixer.Advance(engine.GetTime().UnscaledDeltaTime());
}

}  // namespace epoch

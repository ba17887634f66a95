#pragma once

#include <vector>

#include "platform/audio/AudioMixer.h"
#include "platform/scene/Engine.h"

namespace epoch {

// The engine's sound: one mixer, with the master volume that the sound setting
// drives (it lasts across scene loads, like the engine). Headless, the mixer's
// clock advances by each frame's real time in the late phase; when a device pulls
// samples instead, the device callback drives the clock.
class AudioSystem : public FrameSystem {
public:
    explicit AudioSystem(Engine& engine);
    ~AudioSystem() override;
    AudioSystem(const AudioSystem&) = delete;
    AudioSystem& operator=(const AudioSystem&) = delete;

    // The engine's audio system, made on first use.
    static AudioSystem& Of(Engine& engine);

    AudioMixer& Mixer() { return mixer; }
    // A device callback renders the mix; the frame loop then leaves the clock alone.
    void SetDeviceDriven(bool driven) { deviceDriven = driven; }
    // Keeps everything that plays (mono, at the mixer's rate) for --audio-out.
    void StartCapture();
    // Says that no one will hear this run (headless, no capture): sound content may
    // then make its clips silent, at their real lengths, instead of synthesising
    // them. Voices, timing and the clock behave exactly the same.
    void SetUnheard(bool value) { unheardRun = value; }
    // True when the run was declared unheard and neither a device nor a capture listens.
    bool Unheard() const { return unheardRun && !deviceDriven && !capturing; }
    const std::vector<float>& Captured() const { return captured; }

    void Step(Phase phase) override;

private:
    Engine& engine;
    AudioMixer mixer;
    bool deviceDriven = false;
    bool unheardRun = false;
    bool capturing = false;
    std::vector<float> captured;
};

}  // namespace epoch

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
    const std::vector<float>& Captured() const { return captured; }

    void Step(Phase phase) override;

private:
    Engine& engine;
    AudioMixer mixer;
    bool deviceDriven = false;
    std::vector<float> captured;
};

}  // namespace epoch

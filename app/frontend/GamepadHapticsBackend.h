#pragma once

#include <SDL2/SDL.h>

#include <chrono>
#include <memory>

#include "platform/base/Log.h"
#include "platform/haptics/HapticsBackend.h"
#include "platform/haptics/RecordingHapticsBackend.h"

namespace epoch {

// Vibration on the desktop: a connected game controller with rumble motors
// plays the pulses; every pulse is also passed to the recording backend it wraps,
// so traces and tests see the same record with or without a controller (and
// without one, that record is all there is). A controller plugged in later is
// picked up at the next pulse; one pulled out is dropped.
class GamepadHapticsBackend final : public HapticsBackend {
public:
    // How a pulse drives the motors: strengths 0..1 of the low and high motor, and a length.
    struct Rumble {
        float low = 0;
        float high = 0;
        std::chrono::milliseconds duration{0};
    };

    GamepadHapticsBackend(Log& logTo, std::unique_ptr<RecordingHapticsBackend> recording);
    ~GamepadHapticsBackend() override;

    static Rumble RumbleFor(HapticPreset preset);

    bool Initialise() override;
    bool SupportsRichPresets() const override { return recorder->SupportsRichPresets(); }
    void PlayPreset(HapticPreset preset) override;
    void Vibrate(std::chrono::milliseconds duration) override;
    void VibrateDefault() override;

    RecordingHapticsBackend& Recorder() { return *recorder; }
    bool HasController() const { return controller != nullptr; }

private:
    // The open controller, opening the first one with rumble when there is none.
    SDL_GameController* Controller();
    void Play(const Rumble& rumble);

    Log& log;
    std::unique_ptr<RecordingHapticsBackend> recorder;
    SDL_GameController* controller = nullptr;
    bool started = false;
};

}  // namespace epoch

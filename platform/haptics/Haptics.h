#pragma once

#include <chrono>
#include <memory>

#include "platform/base/Log.h"
#include "platform/haptics/HapticsBackend.h"

namespace epoch {

// The engine's haptics facility: owns the device backend, initialises it once
// however often the game asks, and passes pulses on. It makes no choice about
// when to vibrate or what to play instead of a preset; that is the game's.
// Misuse (a pulse before Initialise(), a non-positive duration, an unknown
// preset) is logged and the pulse dropped.
class Haptics {
public:
    // A null backend means a device without vibration.
    Haptics(Log& log, std::unique_ptr<HapticsBackend> backend);

    // Initialises the backend on the first call and returns whether it can be
    // used; later calls (the game asks at every level load) return the first answer.
    bool Initialise();
    bool IsInitialised() const { return state == State::Ready; }
    // False until initialised, and always on a backend that failed to initialise.
    bool SupportsRichPresets() const;

    void PlayPreset(HapticPreset preset);
    void Vibrate(std::chrono::milliseconds duration);
    void VibrateDefault();

    HapticsBackend& Backend() { return *backend; }

private:
    enum class State { NotInitialised, Ready, Failed };

    // Whether a pulse may go to the backend now.
    bool CanPulse();

    Log& log;
    std::unique_ptr<HapticsBackend> backend;
    State state = State::NotInitialised;
    bool reportedEarlyPulse = false;
};

}  // namespace epoch

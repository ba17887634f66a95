/*
 * Stands between the game and the vibration backend, letting a pulse through only in the Ready
 * state. Initialise() must come first and settles the state once. The pulse methods check any
 * argument, then ask CanPulse(), before they reach the backend.
 */
#include "platform/haptics/Haptics.h"

#include <string>
#include <utility>

#include "platform/haptics/NullHapticsBackend.h"

namespace epoch {

Haptics::Haptics(Log& logRef, std::unique_ptr<HapticsBackend> backendPtr)
    : log(logRef), backend(backendPtr ? std::move(backendPtr) : std::make_unique<NullHapticsBackend>()) {}

bool Haptics::Initialise() {
    if (state == State::NotInitialised) {
        // Failed is final: later calls skip this block, so there is no retry and no second error
        // line.
        state = backend->Initialise() ? State::Ready : State::Failed;
        if (state == State::Failed)
            log.Error("haptics: the device's vibration could not be initialised; pulses are off");
    }
    return state == State::Ready;
}

bool Haptics::SupportsRichPresets() const {
    return state == State::Ready && backend->SupportsRichPresets();
}

void Haptics::PlayPreset(HapticPreset preset) {
    // Checked before CanPulse(), so a bad value is logged even when the backend failed or was not
    // initialised.
    if (!IsKnownHapticPreset(preset)) {
        log.Error("haptics: unknown preset " + std::to_string(static_cast<int>(preset)) + " ignored");
        return;
    }
    if (CanPulse()) backend->PlayPreset(preset);
}

void Haptics::Vibrate(std::chrono::milliseconds duration) {
    if (duration.count() <= 0) {
        log.Error("haptics: vibration of " + std::to_string(duration.count()) +
                  "ms ignored; the length must be positive");
        return;
    }
    if (CanPulse()) backend->Vibrate(duration);
}

void Haptics::VibrateDefault() {
    if (CanPulse()) backend->VibrateDefault();
}

bool Haptics::CanPulse() {
    if (state == State::NotInitialised) {
        // Reported once: a missing Initialise() would otherwise flood the log at every hit.
        if (!reportedEarlyPulse) log.Error("haptics: pulse asked before Initialise(); ignored");
        reportedEarlyPulse = true;
        return false;
    }
    // After a failed start pulses drop silently, as Initialise() has already logged the error.
    return state == State::Ready;
}

}  // namespace epoch

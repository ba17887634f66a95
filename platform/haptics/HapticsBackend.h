#pragma once

#include <chrono>

#include "platform/haptics/HapticPreset.h"

namespace epoch {

// One device's vibration hardware. The Haptics facade in front of it makes
// sure it is initialised once and only receives well-formed pulses.
class HapticsBackend {
public:
    HapticsBackend() = default;
    HapticsBackend(const HapticsBackend&) = delete;
    HapticsBackend& operator=(const HapticsBackend&) = delete;
    virtual ~HapticsBackend() = default;

    // Prepares the hardware; false when it cannot be used.
    virtual bool Initialise() = 0;
    // Whether the device can play the rich presets (otherwise only timed and default vibrations).
    virtual bool SupportsRichPresets() const = 0;
    virtual void PlayPreset(HapticPreset preset) = 0;
    // A plain vibration of the given, positive length.
    virtual void Vibrate(std::chrono::milliseconds duration) = 0;
    // The device's own standard vibration.
    virtual void VibrateDefault() = 0;
};

}  // namespace epoch

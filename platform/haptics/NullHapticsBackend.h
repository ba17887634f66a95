#pragma once

#include "platform/haptics/HapticsBackend.h"

namespace epoch {

// A device without vibration: initialises fine, offers no rich presets and
// feels nothing.
class NullHapticsBackend final : public HapticsBackend {
public:
    bool Initialise() override { return true; }
    bool SupportsRichPresets() const override { return false; }
    void PlayPreset(HapticPreset) override {}
    void Vibrate(std::chrono::milliseconds) override {}
    void VibrateDefault() override {}
};

}  // namespace epoch

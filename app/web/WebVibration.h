#pragma once

#include "platform/haptics/HapticsBackend.h"

namespace epoch {

// Vibration through the browser (navigator.vibrate): timed pulses where the
// phone's browser offers them, no rich presets. A browser without vibration
// is a device without it: it initialises fine and feels nothing.
class WebVibration final : public HapticsBackend {
public:
    bool Initialise() override;
    bool Available() const { return available; }
    bool SupportsRichPresets() const override { return false; }
    void PlayPreset(HapticPreset) override {}
    void Vibrate(std::chrono::milliseconds duration) override;
    void VibrateDefault() override;

private:
    bool available = false;
};

}  // namespace epoch

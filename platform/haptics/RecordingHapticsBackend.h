#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "platform/base/Log.h"
#include "platform/haptics/HapticsBackend.h"

namespace epoch {

// Haptics for tests and headless runs: remembers every pulse it is asked for,
// with the time from an injected clock, and with tracing on also writes one
// log line per pulse, such as
//   haptics: preset HeavyImpact at 1.250s
//   haptics: vibrate 100ms at 1.250s
//   haptics: default vibration at 1.250s
// Whether it offers rich presets is switchable, so that code choosing between
// presets and timed vibrations can be run both ways. It records a preset even
// while presets are switched off: a caller that ignores the capability shows
// up in the record instead of being hidden.
class RecordingHapticsBackend final : public HapticsBackend {
public:
    using Clock = std::function<std::chrono::milliseconds()>;

    struct Pulse {
        enum class Kind { Preset, Timed, Default };

        Kind kind = Kind::Default;
        HapticPreset preset = HapticPreset::SoftImpact;  // for Kind::Preset
        std::chrono::milliseconds duration{0};           // for Kind::Timed
        std::chrono::milliseconds at{0};                 // clock reading when asked

        bool operator==(const Pulse&) const = default;
    };

    // clock gives the time of each pulse; when empty, time since construction.
    explicit RecordingHapticsBackend(Log& log, Clock clock = {});

    bool Initialise() override;
    bool SupportsRichPresets() const override { return richPresets; }
    void PlayPreset(HapticPreset preset) override;
    void Vibrate(std::chrono::milliseconds duration) override;
    void VibrateDefault() override;

    void SetSupportsRichPresets(bool supported) { richPresets = supported; }
    // What Initialise() answers, to stand in for hardware that fails to start.
    void SetInitialiseResult(bool succeeds) { initialiseResult = succeeds; }
    // Writes one line per pulse to the log (the --trace haptics option).
    void SetTrace(bool enabled) { trace = enabled; }

    int InitialiseCount() const { return initialiseCount; }
    const std::vector<Pulse>& Pulses() const { return pulses; }
    void Clear() { pulses.clear(); }

    // The pulse's trace line.
    static std::string Describe(const Pulse& pulse);

private:
    void Record(Pulse pulse);

    Log& log;
    Clock clock;
    bool richPresets = true;
    bool initialiseResult = true;
    bool trace = false;
    int initialiseCount = 0;
    std::vector<Pulse> pulses;
};

}  // namespace epoch

/*
 * Turns each requested pulse into a Pulse entry instead of a vibration. The three pulse methods
 * fill in the fields for their kind and hand over to Record(), which stamps the time, stores the
 * entry and, with tracing on, logs the line built by Describe(). Neither the arguments nor a prior
 * Initialise() are checked, so a test sees what was asked.
 */
#include "platform/haptics/RecordingHapticsBackend.h"

#include <cstdio>
#include <cstdlib>
#include <utility>

namespace epoch {

namespace {

// 1250 ms -> "1.250s"
std::string Seconds(std::chrono::milliseconds time) {
    const long long millis = time.count();
    const long long magnitude = std::llabs(millis);
    char text[32];
    // The sign is written apart because the whole seconds can be zero: -50 ms gives "-", then 0
    // and 050, so "-0.050s".
    std::snprintf(text, sizeof text, "%s%lld.%03llds", millis < 0 ? "-" : "", magnitude / 1000,
                  magnitude % 1000);
    return text;
}

}  // namespace

RecordingHapticsBackend::RecordingHapticsBackend(Log& logRef, Clock clockFn)
    : log(logRef), clock(std::move(clockFn)) {
    if (!clock) {
        const auto start = std::chrono::steady_clock::now();
        // Captures start by value, since the lambda outlives the constructor.
        clock = [start] {
            return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                                         start);
        };
    }
}

bool RecordingHapticsBackend::Initialise() {
    // Counts calls that answer false too, so repeated initialisation shows.
    ++initialiseCount;
    return initialiseResult;
}

void RecordingHapticsBackend::PlayPreset(HapticPreset preset) {
    Pulse pulse;
    pulse.kind = Pulse::Kind::Preset;
    pulse.preset = preset;
    Record(pulse);
}

void RecordingHapticsBackend::Vibrate(std::chrono::milliseconds duration) {
    Pulse pulse;
    pulse.kind = Pulse::Kind::Timed;
    pulse.duration = duration;
    Record(pulse);
}

void RecordingHapticsBackend::VibrateDefault() {
    Record(Pulse{});
}

std::string RecordingHapticsBackend::Describe(const Pulse& pulse) {
    std::string what;
    switch (pulse.kind) {
        case Pulse::Kind::Preset:
            what = "preset " + std::string(HapticPresetName(pulse.preset));
            break;
        case Pulse::Kind::Timed:
            what = "vibrate " + std::to_string(pulse.duration.count()) + "ms";
            break;
        case Pulse::Kind::Default:
            what = "default vibration";
            break;
    }
    return "haptics: " + what + " at " + Seconds(pulse.at);
}

void RecordingHapticsBackend::Record(Pulse pulse) {
    pulse.at = clock();
    pulses.push_back(pulse);
    if (trace) log.Info(Describe(pulse));
}

}  // namespace epoch

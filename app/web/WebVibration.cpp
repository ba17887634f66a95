#include "app/web/WebVibration.h"

#include <emscripten/emscripten.h>

// The blocks below are JavaScript, which the C++ formatter would break.
// clang-format off
EM_JS(int, epoch_vibration_available, (), { return typeof navigator.vibrate === "function" ? 1 : 0; });

EM_JS(void, epoch_vibrate, (int milliseconds), {
    try {
        navigator.vibrate(milliseconds);
    } catch (e) {
    }
});
// clang-format on

namespace epoch {

namespace {
// What a phone's own short buzz lasts.
constexpr int kDefaultVibrationMs = 400;
}  // namespace

bool WebVibration::Initialise() {
    available = epoch_vibration_available() != 0;
    return true;
}

void WebVibration::Vibrate(std::chrono::milliseconds duration) {
    if (available) epoch_vibrate(static_cast<int>(duration.count()));
}

void WebVibration::VibrateDefault() {
    if (available) epoch_vibrate(kDefaultVibrationMs);
}

}  // namespace epoch

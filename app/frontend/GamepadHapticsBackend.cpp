/*
 * Plays haptic requests as rumble on a game controller while passing each one to a recording
 * backend first. Initialise must succeed in starting SDL's controller support before any rumble
 * can happen; without it, or without a suitable pad, requests are still recorded. The play methods
 * all end in Play, which asks Controller for a pad at that moment, so pads may come and go during
 * a run.
 */
#include "app/frontend/GamepadHapticsBackend.h"

#include <algorithm>
#include <string>

namespace epoch {

namespace {

// Scales to SDL's 16-bit motor range: 0.45 becomes 29490. The clamp comes first because a float
// outside the range of Uint16 has no defined conversion.
Uint16 Strength(float value) {
    return static_cast<Uint16>(std::clamp(value, 0.0f, 1.0f) * 65535.0f);
}

}  // namespace

// Takes ownership of the recorder, which must not be null: the methods below call it without a
// check.
GamepadHapticsBackend::GamepadHapticsBackend(Log& logTo, std::unique_ptr<RecordingHapticsBackend> recording)
    : log(logTo), recorder(std::move(recording)) {}

GamepadHapticsBackend::~GamepadHapticsBackend() {
    // After SDL has shut down its controllers are closed already.
    if (controller && SDL_WasInit(SDL_INIT_GAMECONTROLLER)) SDL_GameControllerClose(controller);
    controller = nullptr;
    // SDL counts subsystem starts, so this gives back just the one start that succeeded in
    // Initialise.
    if (started) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

GamepadHapticsBackend::Rumble GamepadHapticsBackend::RumbleFor(HapticPreset preset) {
    using std::chrono::milliseconds;
    switch (preset) {
        case HapticPreset::SoftImpact:
            return {0.2f, 0.35f, milliseconds(40)};
        case HapticPreset::MediumImpact:
            return {0.45f, 0.6f, milliseconds(60)};
        case HapticPreset::HeavyImpact:
            return {0.9f, 1.0f, milliseconds(90)};
        // One long rough buzz stands in for the triple buzz: a single rumble call cannot pause.
        case HapticPreset::Failure:
            return {1.0f, 0.4f, milliseconds(300)};
    }
    // Reached only by a value outside the listed presets.
    return {};
}

bool GamepadHapticsBackend::Initialise() {
    // A repeated call does not start the subsystem twice, but one after a failure tries again.
    if (!started) {
        started = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
        if (!started) log.Info(std::string("Haptics: no controller support (") + SDL_GetError() + ")");
    }
    // Without a controller the record is kept all the same.
    return recorder->Initialise();
}

SDL_GameController* GamepadHapticsBackend::Controller() {
    if (!started) return nullptr;
    // A handle to an unplugged pad must be closed before another is looked for, or it would leak
    // and block the search.
    if (controller && !SDL_GameControllerGetAttached(controller)) {
        SDL_GameControllerClose(controller);
        controller = nullptr;
    }
    if (controller) return controller;
    for (int i = 0; i < SDL_NumJoysticks(); ++i) {
        if (!SDL_IsGameController(i)) continue;
        SDL_GameController* opened = SDL_GameControllerOpen(i);
        if (!opened) continue;
        // Takes the first pad that can rumble and keeps it open for later calls; the others are
        // closed again below.
        if (SDL_GameControllerHasRumble(opened)) {
            controller = opened;
            log.Info(std::string("Haptics: rumbling on ") +
                     (SDL_GameControllerName(opened) ? SDL_GameControllerName(opened) : "a controller"));
            break;
        }
        SDL_GameControllerClose(opened);
    }
    return controller;
}

// Does nothing when no pad is available.
void GamepadHapticsBackend::Play(const Rumble& rumble) {
    if (SDL_GameController* pad = Controller())
        SDL_GameControllerRumble(pad, Strength(rumble.low), Strength(rumble.high),
                                 static_cast<Uint32>(rumble.duration.count()));
}

void GamepadHapticsBackend::PlayPreset(HapticPreset preset) {
    // Recorded before the rumble, so the record does not depend on a pad being present.
    recorder->PlayPreset(preset);
    Play(RumbleFor(preset));
}

void GamepadHapticsBackend::Vibrate(std::chrono::milliseconds duration) {
    recorder->Vibrate(duration);
    // Both motors run at the same medium strength, as a plain vibration names only a duration.
    Play({0.6f, 0.6f, duration});
}

void GamepadHapticsBackend::VibrateDefault() {
    recorder->VibrateDefault();
    Play({0.6f, 0.6f, std::chrono::milliseconds(400)});
}

}  // namespace epoch

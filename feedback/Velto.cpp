/*
 * Turns the game's haptic requests into calls on the engine's Haptics service. The named pulses go
 * through Pulse, which checks the player's setting, then the service, then what the device
 * supports. The repeating vibration runs as a routine on the game controller and is steered
 * through the per-engine State, which the routine reads again on every round.
 */
#include "feedback/Velto.h"

#include <chrono>

#include "core/ChannelHub.h"
#include "core/GameController.h"
#include "platform/haptics/Haptics.h"
#include "platform/scene/Engine.h"
#include "platform/ui/UiSystem.h"

namespace epoch {

namespace {

// Without a game controller there is no setting to read, and vibration counts as on.
bool VibrationOn(Engine& engine) {
    GameController* controller = GameController::Instance(engine);
    return !controller || controller->playerData.vibrationEnabled;
}

}  // namespace

Velto::State& Velto::StateOf(Engine& engine) { return ChannelsOf<State>(engine); }

void Velto::Pulse(Engine& engine, HapticPreset preset, int fallbackMilliseconds) {
    if (!VibrationOn(engine)) return;
    Haptics* haptics = engine.Services().Get<Haptics>();
    if (!haptics) return;
    if (haptics->SupportsRichPresets())
        haptics->PlayPreset(preset);
    else
        haptics->Vibrate(std::chrono::milliseconds(fallbackMilliseconds));
}

void Velto::VibrateSoft(Engine& engine) { Pulse(engine, HapticPreset::SoftImpact, 50); }

void Velto::VibrateMedium(Engine& engine) { Pulse(engine, HapticPreset::MediumImpact, 100); }

void Velto::VibrateHard(Engine& engine) { Pulse(engine, HapticPreset::HeavyImpact, 100); }

void Velto::VibrateThreeTimes(Engine& engine) { Pulse(engine, HapticPreset::Failure, 100); }

// Makes the same checks as Pulse, but falls back to the device's default vibration because an
// arbitrary preset has no duration of its own here.
void Velto::VibrateAType(Engine& engine, HapticPreset type) {
    if (!VibrationOn(engine)) return;
    Haptics* haptics = engine.Services().Get<Haptics>();
    if (!haptics) return;
    if (haptics->SupportsRichPresets())
        haptics->PlayPreset(type);
    else
        haptics->VibrateDefault();
}

void Velto::VibrationPerSecond(Engine& engine, bool run, VibrationState vibrationType) {
    // The state is written before the routine starts, since Repeat takes its orders from there and
    // not from arguments.
    State& state = StateOf(engine);
    state.vibrateBool = run;
    state.currentVibrationType = vibrationType;
    GameController* host = GameController::Instance(engine);
    if (!host) {
        engine.GetLog().Error("Velto: no game controller to host the repeating vibration");
        return;
    }
    // Stopping the earlier routine first keeps one repeater at a time; two would pulse twice a
    // second.
    if (host->IsRoutineRunning(state.vibrationCoroutine)) {
        host->StopRoutine(state.vibrationCoroutine);
        state.vibrationCoroutine = {};
    }
    // This also runs when run is false: the new routine finds vibrateBool unset at its first check
    // and ends without a pulse.
    state.vibrationCoroutine = host->StartRoutine(Repeat(engine));
}

Routine Velto::Repeat(Engine& engine) {
    for (;;) {
        // Fetched again after each wait, so a changed type or a cleared flag takes effect on the
        // next round, at most about a second of routine time later.
        State& state = StateOf(engine);
        if (!state.vibrateBool) co_return;
        switch (state.currentVibrationType) {
            case VibrationState::Soft:
                VibrateSoft(engine);
                break;
            case VibrationState::Medium:
                VibrateMedium(engine);
                break;
            case VibrationState::Hard:
                VibrateHard(engine);
                break;
        }
        co_await WaitSeconds{1.0f};
    }
}

bool Velto::IsMouseOnUI(Engine& engine) {
    return UiSystem::Of(engine).IsPointerOverUi();
}

}  // namespace epoch

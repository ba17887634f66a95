#pragma once

#include "platform/haptics/HapticPreset.h"
#include "platform/time/Routine.h"

namespace epoch {

class Engine;

// The game's named haptic pulses: silent when the player switched vibration off,
// falling back to plain timed vibrations on devices without rich presets; a
// vibration repeating once a second; and whether the pointer is over the interface.
// The repeating vibration's state belongs to the engine, not to the process.
class Velto {
public:
    enum class VibrationState { Soft = 0, Medium = 1, Hard = 2 };

    Velto() = delete;

    static void VibrateSoft(Engine& engine);
    static void VibrateMedium(Engine& engine);
    static void VibrateHard(Engine& engine);
    static void VibrateThreeTimes(Engine& engine);
    static void VibrateAType(Engine& engine, HapticPreset type);
    // Starts (run true) or stops the repeating vibration, hosted by the game controller.
    static void VibrationPerSecond(Engine& engine, bool run, VibrationState vibrationType);
    static bool IsMouseOnUI(Engine& engine);

    // The repeating vibration's state, one per engine.
    struct State {
        bool vibrateBool = false;
        RoutineHandle vibrationCoroutine;
        VibrationState currentVibrationType = VibrationState::Soft;
    };
    static State& StateOf(Engine& engine);

private:
    static void Pulse(Engine& engine, HapticPreset preset, int fallbackMilliseconds);
    static Routine Repeat(Engine& engine);
};

}  // namespace epoch

/*
 * Checks the vibration calls against a backend that records each pulse. SetUp gives the backend to
 * the Haptics service before the level loads and keeps a raw pointer, taken before the move, for
 * the tests to read. Pulses are counted right after a call and again after some frames, which
 * tells single pulses from the repeating routine.
 */
#include "feedback/Velto.h"
#include "platform/haptics/Haptics.h"
#include "platform/haptics/RecordingHapticsBackend.h"
#include "tests/core/GameFixture.h"

namespace epoch {
namespace {

class VeltoTest : public test::GameFixture {
protected:
    void SetUp() override {
        test::GameFixture::SetUp();
        auto b = std::make_unique<RecordingHapticsBackend>(engine.GetLog());
        backend = b.get();
        engine.Services().Add(std::make_unique<Haptics>(engine.GetLog(), std::move(b)));
        LoadLevelBase();
    }
    RecordingHapticsBackend* backend = nullptr;
};

TEST_F(VeltoTest, PulsesUsePresetsOrFallBackToTimedVibrations) {
    backend->SetSupportsRichPresets(true);
    Velto::VibrateSoft(engine);
    Velto::VibrateHard(engine);
    ASSERT_EQ(backend->Pulses().size(), 2u);
    backend->SetSupportsRichPresets(false);
    Velto::VibrateSoft(engine);
    Velto::VibrateMedium(engine);
    Velto::VibrateHard(engine);
    Velto::VibrateThreeTimes(engine);
    ASSERT_EQ(backend->Pulses().size(), 6u);
    // Entries 0 and 1 came from presets. Entry 2 is the soft fallback of 50 ms; medium, hard and
    // three-times follow with 100 ms each.
    EXPECT_EQ(backend->Pulses()[2].duration.count(), 50);
    for (std::size_t i = 3; i < 6; ++i) EXPECT_EQ(backend->Pulses()[i].duration.count(), 100);
}

TEST_F(VeltoTest, VibrationOffSilencesEverythingButTheRoutineKeepsRunning) {
    Game().playerData.vibrationEnabled = false;
    Velto::VibrateHard(engine);
    Velto::VibrationPerSecond(engine, true, Velto::VibrationState::Medium);
    // 130 frames span two repeat periods, so a routine ignoring the setting would have pulsed.
    engine.StepFrames(130);
    EXPECT_TRUE(backend->Pulses().empty());
    EXPECT_TRUE(Game().IsRoutineRunning(Velto::StateOf(engine).vibrationCoroutine));
}

TEST_F(VeltoTest, RepeatingVibrationPulsesEverySecondAndRestartsAsOne) {
    Velto::VibrationPerSecond(engine, true, Velto::VibrationState::Hard);
    Velto::VibrationPerSecond(engine, true, Velto::VibrationState::Hard);
    EXPECT_EQ(backend->Pulses().size(), 2u) << "each call pulses at once";
    // Just over one second: the restarted routine adds one pulse, where two routines would add
    // two.
    engine.StepFrames(61);
    EXPECT_EQ(backend->Pulses().size(), 3u) << "one routine, not two";
    Velto::VibrationPerSecond(engine, false, Velto::VibrationState::Hard);
    engine.StepFrames(130);
    EXPECT_EQ(backend->Pulses().size(), 3u);
}

}  // namespace
}  // namespace epoch

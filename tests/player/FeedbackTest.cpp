/*
 * Checks feedback by its effect. The pitch tests play a short tone through AudioManager, capture
 * the mix and measure its frequency, so they cover the way from the record's pitch to the audible
 * sound. They share one record whose pitch carries over from play to play, which makes the order
 * of plays and pauses within a test matter. A last test moves a programmed pointer on and off a
 * picture and asks Velto whether it is on the interface.
 */
#include <gtest/gtest.h>

#include <vector>

#include "feedback/AudioManager.h"
#include "feedback/Velto.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioSystem.h"
#include "platform/input/Input.h"
#include "platform/input/ProgrammableInputSource.h"
#include "platform/ui/Image.h"
#include "tests/platform/audio/SignalAnalysis.h"
#include "tests/platform/ui/UiTestScene.h"

namespace epoch {
namespace {

constexpr int kRate = 44100;
// The measured frequency divided by this is the pitch: 550 Hz is heard as 1.1.
constexpr float kToneHz = 500;

std::shared_ptr<const AudioClip> Sine(float frequency, double seconds) {
    return std::make_shared<AudioClip>("tone", kRate, SignalAnalysis::Sine(frequency, seconds, kRate, 0.5f));
}

// The pitch rhythm of a quick series, heard in the mix: a 500 Hz tone with start
// pitch 1, step 0.1, end pitch 1.3, fall-back after 0.5 s, and current pitch 0.
class PitchRhythmTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine.GetLog().SetSink(&log);
        engine.Scenes().RegisterScene("S", [this](Engine& e) {
            manager = e.GetWorld().CreateObject("Audio")->AddComponent<AudioManager>();
            AudioManager::PitchSound hit;
            // Play finds the record by this id, so calls must spell it the same way, dotted
            // capital included.
            hit.id = "HİT";
            hit.clip = Sine(kToneHz, 0.1);
            hit.startPitch = 1;
            hit.pitchIncrease = 0.1f;
            hit.endPitch = 1.3f;
            hit.resetTime = 0.5f;
            hit.currentPitch = 0;
            manager->pitchingSounds = {hit};
        });
        engine.Scenes().LoadScene("S");
        // The size of the captured mix serves as the clock for the measurements, so capture must
        // run before the first play.
        AudioSystem::Of(engine).StartCapture();
    }
    // Plays the sound, lets 0.1 s pass and returns the pitch heard in the mix.
    double PlayAndHear() {
        // A reference, so the samples added by the step below are visible through it; start is
        // where the new sound begins.
        const auto& mix = AudioSystem::Of(engine).Captured();
        const double start = static_cast<double>(mix.size()) / kRate;
        manager->Play("HİT");
        engine.StepFrames(6, 1.0f / 60);
        // The window skips the first 5 ms and ends at 70 ms, because at pitch 1.3 the 0.1 s clip
        // is over after about 77 ms.
        return SignalAnalysis::DominantFrequency(mix, kRate, start + 0.005, start + 0.07) / kToneHz;
    }

    CapturingLogSink log;
    Engine engine;
    AudioManager* manager = nullptr;
};

TEST_F(PitchRhythmTest, ThePitchRisesOnEverySecondPlayAndFallsBackAfterQuiet) {
    // The first play starts from 1 and steps to 1.1, the second repeats it, the third steps to
    // 1.2. The seventh would reach 1.4 but is held at the end pitch 1.3.
    const std::vector<double> expected{1.1, 1.1, 1.2, 1.2, 1.3, 1.3, 1.3};
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_NEAR(PlayAndHear(), expected[i], 0.01) << "play " << i + 1;
    EXPECT_FLOAT_EQ(manager->pitchingSounds[0].currentPitch, 1.3f) << "raised, with a fall-back pending";
    // PlayAndHear has already let 0.1 s pass, and 25 frames add about 0.42 s, just beyond the
    // reset time of 0.5 s.
    engine.StepFrames(25, 1.0f / 60);
    EXPECT_FLOAT_EQ(manager->pitchingSounds[0].currentPitch, 1) << "0.5 s of quiet after the seventh";
    EXPECT_NEAR(PlayAndHear(), 1.1, 0.01) << "a new series starts one step up";
    EXPECT_NEAR(PlayAndHear(), 1.1, 0.01);
    EXPECT_FLOAT_EQ(manager->pitchingSounds[0].currentPitch, 1.1f)
        << "two quick plays: raised, nothing pending";
    // A full second of quiet changes nothing here: the series stopped on an even play, which
    // leaves no fall-back waiting.
    engine.StepFrames(60, 1.0f / 60);
    EXPECT_FLOAT_EQ(manager->pitchingSounds[0].currentPitch, 1.1f);
}

TEST_F(PitchRhythmTest, ARecordFromElsewhereOrRecordsReplacedMidSeriesAreSafe) {
    // A copy, so it is not an element of pitchingSounds even though its values match one.
    AudioManager::PitchSound stranger = manager->pitchingSounds[0];
    stranger.id = "Stranger";
    AudioSource* source = manager->GetAvailableSource();
    manager->PlayPitchingSound(stranger, *source, false, 0);
    EXPECT_TRUE(log.ContainsError(
        "[SoundManager] The pitching sound \"Stranger\" is not one of this manager's records"));
    EXPECT_EQ(stranger.currentPitch, 0) << "its pitch does not climb";
    // The sound still plays; only the pitch climb is refused.
    EXPECT_TRUE(source->IsPlaying());

    manager->Play("HİT");
    manager->pitchingSounds.clear();  // while the fall-back timer waits
    // 40 frames are about 0.67 s, so the 0.5 s timer runs out while its record is gone, and the
    // next play reports the id as unknown.
    engine.StepFrames(40, 1.0f / 60);
    manager->Play("HİT");
    EXPECT_TRUE(log.ContainsError("[SoundManager] There is no Sound Info with the given id: HİT"));
}

class PointerOnUiTest : public test::UiTest {};

TEST_F(PointerOnUiTest, IsMouseOnUIFollowsTheInterface) {
    // Input takes ownership of the source; the reference is used to steer it afterwards.
    auto& bot = Input::Of(engine).AddSource(std::make_unique<ProgrammableInputSource>());
    Pinned("Button Picture", nullptr, 200, 200, 100, 100)->Object().AddComponent<Image>();
    bot.MoveTo(250, 250);
    // A frame is stepped after each move, before Velto is asked, so that the new position has been
    // read.
    engine.StepFrames(1, 0.1f);
    EXPECT_TRUE(Velto::IsMouseOnUI(engine));
    bot.MoveTo(600, 900);
    engine.StepFrames(1, 0.1f);
    EXPECT_FALSE(Velto::IsMouseOnUI(engine));
}

}  // namespace
}  // namespace epoch

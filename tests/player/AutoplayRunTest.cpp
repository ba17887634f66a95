/*
 * Runs sessions without a window and judges them by what they leave behind: log lines, the state
 * of the world and the recorded sound. The first test plays a complete bot session through GameApp
 * and inspects the engine after RunHeadless has returned. The second drives a bare engine by hand
 * and checks only the session drivers for haptics and audio output. In both, the sound file is
 * read back after recording has finished and deleted at the end.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include <unistd.h>

#include "app/GameApp.h"
#include "app/SessionDriver.h"
#include "feedback/Velto.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/WavReader.h"
#include "platform/haptics/Haptics.h"
#include "platform/path/PathFollower.h"
#include "platform/scene/Engine.h"
#include "platform/scene/SceneObject.h"
#include "player/PlayScreen.h"
#include "player/PlayerController.h"
#include "tests/platform/audio/SignalAnalysis.h"
#include "ui/LevelCompletedPanel.h"
#include "ui/PanelManager.h"

#ifndef EPOCH_SHIPPED_CONTENT_DIR
#error "the tests need the shipped content folder"
#endif

namespace epoch {
namespace {

namespace fs = std::filesystem;

// A whole headless session with the bot, from a clean data folder: it plays the level
// to its end, where the first whole end obstacle stops the run and completes it.
TEST(AutoplayRunTest, TheBotPlaysTheLevelToItsEndWithinTheLimitsAndEndsCleanly) {
    // The process id keeps test processes running at the same time out of each other's folders.
    const fs::path dataDir = fs::temp_directory_path() / ("epoch-autoplay-" + std::to_string(::getpid()));
    // A leftover folder with the same id could hold a save, and the bot would then not begin with
    // a fresh record.
    fs::remove_all(dataDir);
    RunOptions options;
    options.headless = true;
    options.dataDir = dataDir.string();
    options.contentDir = EPOCH_SHIPPED_CONTENT_DIR;
    options.autoplay = true;
    options.audioOutFile = (dataDir / "run.wav").string();
    options.traces = {"haptics"};
    CapturingLogSink log;  // outlives the engine, which logs while it shuts down
    GameApp app(options);
    // The sink is attached after the app is constructed, so the error count below covers what is
    // logged from here on.
    app.GetEngine().GetLog().SetSink(&log);

    // The run must succeed before the rest makes sense, because the checks below look at the world
    // as the session left it.
    ASSERT_EQ(app.RunHeadless(), 0);
    Engine& engine = app.GetEngine();
    EXPECT_EQ(log.CountErrors(), 0u);
    EXPECT_TRUE(PanelManager::IsPanelActive<LevelCompletedPanel>(engine));
    SceneObject* player = engine.GetWorld().FindWithTag("Player");
    ASSERT_NE(player, nullptr);
    auto* controller = player->GetComponent<PlayerController>();
    ASSERT_TRUE(controller && controller->isGameStarted);
    ASSERT_NE(controller->GetFollower(), nullptr);
    // Together with the next check this brackets the stopping point: beyond 60 % of the path, yet
    // before its end.
    EXPECT_FALSE(controller->GetFollower()->HasEnded()) << "the level end stops the run before the path ends";
    EXPECT_GT(controller->GetFollower()->Percent(), 0.6);
    EXPECT_GT(controller->GetFollower()->GetPath()->Length(), 150);

    bool levelCompleted = false;
    bool steered = false;
    for (const auto& entry : log.Entries()) {
        // rfind with position 0 matches only at the start of the line, so the text further inside
        // a line does not count.
        levelCompleted = levelCompleted || entry.line.rfind("autoplay: level completed at frame ", 0) == 0;
        // The text ends in a minus sign, so it matches only when the reported range begins at a
        // negative x.
        steered = steered || entry.line.find("lateral x from -") != std::string::npos;
    }
    EXPECT_TRUE(levelCompleted);
    EXPECT_TRUE(steered) << "the bot weaves to both sides";

    auto sound = WavReader(engine.GetLog()).Read(options.audioOutFile);
    ASSERT_TRUE(sound);
    // Samples divided by the sample rate gives seconds, so the recording must last more than ten.
    EXPECT_GT(static_cast<double>(sound->samples.size()) / sound->sampleRate, 10)
        << "the run's sound was written";
    // The level is measured from second 1 to second 5, which lies inside the ten seconds asked for
    // above.
    EXPECT_GT(SignalAnalysis::Rms(sound->samples, sound->sampleRate, 1, 5), 0.01) << "the music played";
    fs::remove_all(dataDir);
}

// --trace haptics and --audio-out on their own: a pulse is printed with its game time,
// and what played is written to the file.
TEST(SessionDriversTest, HapticsTraceAndAudioOutRecordTheSession) {
    const fs::path wav =
        fs::temp_directory_path() / ("epoch-audio-out-" + std::to_string(::getpid()) + ".wav");
    RunOptions options;
    options.audioOutFile = wav.string();
    options.traces = {"haptics"};
    CapturingLogSink log;
    Engine engine;
    engine.GetLog().SetSink(&log);
    auto drivers = MakeSessionDrivers(options);
    // One driver for the trace and one for the sound file; the options left at their defaults add
    // none.
    ASSERT_EQ(drivers.size(), 2u);
    // The drivers begin before the first frame, so the recording and the game clock cover the same
    // 75 frames.
    for (auto& driver : drivers) driver->Begin(engine);

    engine.Scenes().RegisterScene("S", [](Engine&) {});
    engine.Scenes().LoadScene("S");
    auto* source = engine.GetWorld().CreateObject("Speaker")->AddComponent<AudioSource>();
    // Half a second of a 440 Hz tone, followed by silence for the rest of the recording.
    source->SetClip(std::make_shared<AudioClip>("tone", 44100, SignalAnalysis::Sine(440, 0.5, 44100, 0.5f)));
    source->Play();
    ASSERT_NE(engine.Services().Get<Haptics>(), nullptr);
    engine.Services().Get<Haptics>()->Initialise();
    // 75 frames at 60 per second are 1.25 s, the time expected in the pulse's log line and the
    // length expected of the file.
    engine.StepFrames(75, 1.0f / 60);
    Velto::VibrateMedium(engine);
    EXPECT_TRUE(log.Contains("haptics: preset MediumImpact at 1.250s"));

    // End has to come before the file is read, since it completes the recording.
    for (auto& driver : drivers) EXPECT_TRUE(driver->End(engine));
    auto sound = WavReader(engine.GetLog()).Read(wav.string());
    ASSERT_TRUE(sound);
    EXPECT_NEAR(static_cast<double>(sound->samples.size()) / sound->sampleRate, 1.25, 0.01);
    // 0.1 to 0.4 s lies well inside the tone, away from its start and end; the window from 0.6 to
    // 1.2 s lies after it and must be silent.
    EXPECT_NEAR(SignalAnalysis::DominantFrequency(sound->samples, sound->sampleRate, 0.1, 0.4), 440, 2);
    EXPECT_LT(SignalAnalysis::Rms(sound->samples, sound->sampleRate, 0.6, 1.2), 1e-4);
    fs::remove(wav);
}

}  // namespace
}  // namespace epoch

/*
 * Checks the audio manager's set of sources, its looping music, the climbing pitch of repeated
 * sounds, its survival across scene loads and the mix it produces. SetUp loads a first scene in
 * which Build gives the manager two simple sounds and one pitching sound, and keeps a pointer to
 * that manager. Most tests then play sounds by id, step the engine by whole frames and look at the
 * sources. A second scene can hold a rival manager, switched on by a flag.
 */
#include <gtest/gtest.h>

#include "feedback/AudioManager.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioSystem.h"
#include "platform/scene/Engine.h"
#include "platform/scene/SceneObject.h"

namespace epoch {
namespace {

// Every sample is 0.25, so the clip's RMS level is 0.25 as well, which the mix test relies on.
// Half a second gives 22050 samples.
std::shared_ptr<const AudioClip> Tone(float seconds) {
    std::vector<float> samples(static_cast<std::size_t>(seconds * 44100), 0.25f);
    return std::make_shared<AudioClip>("tone", 44100, std::move(samples));
}

class AudioManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine.GetLog().SetSink(&log);
        engine.Scenes().RegisterScene("Hand Over", [this](Engine& e) { Build(e, "Audio"); });
        engine.Scenes().RegisterScene("Other", [this](Engine& e) {
            // Read when the scene is loaded, not when it is registered, so a test can still set
            // the flag after SetUp.
            if (secondManagerInOther) Build(e, "Audio (2)");
        });
        engine.Scenes().LoadScene("Hand Over");
        manager = AudioManager::Instance(engine);
    }
    void Build(Engine& e, const char* name) {
        auto* m = e.GetWorld().CreateObject(name)->AddComponent<AudioManager>();
        AudioManager::SimpleSound shoot;
        shoot.id = "Shoot";
        shoot.clip = Tone(1.0f);
        AudioManager::SimpleSound music;
        music.id = "Music";
        music.soundType = AudioManager::SoundType::Music;
        music.clip = Tone(0.5f);
        music.playAndLoopOnStart = true;
        // Tests address these by position: index 1 is the music, and the pitching sound is index 0
        // of its own list.
        m->simpleSounds = {shoot, music};
        AudioManager::PitchSound hit;
        // The id contains a non-ASCII letter, so Play has to be given exactly the same bytes.
        hit.id = "HİT";
        hit.clip = Tone(0.05f);
        hit.startPitch = 1;
        hit.pitchIncrease = 0.1f;
        hit.endPitch = 1.3f;
        hit.resetTime = 0.5f;
        hit.currentPitch = 0;
        m->pitchingSounds = {hit};
    }
    AudioSource* SourceAt(std::size_t i) { return manager->audioSources[i]->GetComponent<AudioSource>(); }

    // Declared before the engine and therefore destroyed after it, so the sink outlives the log
    // that writes to it.
    CapturingLogSink log;
    bool secondManagerInOther = false;
    Engine engine;
    AudioManager* manager = nullptr;
};

TEST_F(AudioManagerTest, CreationMakesFiveSourcesAndStartsLoopingSounds) {
    ASSERT_NE(manager, nullptr);
    EXPECT_EQ(manager->audioSources.size(), 5u);
    EXPECT_EQ(manager->audioSources[0]->Name(), "SoundObject");
    EXPECT_TRUE(SourceAt(0)->IsPlaying());
    EXPECT_TRUE(SourceAt(0)->Loop());
    engine.StepFrames(120);
    EXPECT_TRUE(SourceAt(0)->IsPlaying()) << "the music loops";
}

TEST_F(AudioManagerTest, BusySourcesGrowTheSetAndUnknownIdsAreLogged) {
    // The looping music occupies one of the five sources, so four shots fill the rest. The fifth
    // shot finds none free and adds a sixth.
    for (int i = 0; i < 4; ++i) manager->Play("Shoot");
    EXPECT_EQ(manager->audioSources.size(), 5u);
    manager->Play("Shoot");
    EXPECT_EQ(manager->audioSources.size(), 6u);
    engine.StepFrames(90);
    EXPECT_EQ(manager->audioSources.size(), 6u) << "sources are never removed by playing";
    manager->Play("Boom");
    EXPECT_TRUE(log.ContainsError("[SoundManager] There is no Sound Info with the given id: Boom"));
}

TEST_F(AudioManagerTest, PitchClimbsEverySecondPlayAndFallsBackAfterQuiet) {
    std::vector<float> pitches;
    for (int i = 0; i < 7; ++i) {
        manager->Play("HİT");
        // The source that just started is the one playing at the newest pitch.
        float pitch = 0;
        // The clip lasts 0.05 s and plays are 0.1 s apart, so an earlier hit has ended by the time
        // the next one is examined.
        for (std::size_t s = 0; s < manager->audioSources.size(); ++s)
            if (SourceAt(s)->IsPlaying() && SourceAt(s)->Clip() == manager->pitchingSounds[0].clip)
                pitch = SourceAt(s)->Pitch();
        pitches.push_back(pitch);
        engine.StepFrames(6, 1.0f / 60);  // 0.1 s
    }
    // The pitch rises by 0.1 on every second play, starting with the first: 1.1 twice, 1.2 twice,
    // then 1.3. The seventh play would bring another rise, but the end pitch of 1.3 holds it.
    const std::vector<float> expected{1.1f, 1.1f, 1.2f, 1.2f, 1.3f, 1.3f, 1.3f};
    ASSERT_EQ(pitches.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_NEAR(pitches[i], expected[i], 1e-5) << i;
    // 31 frames are about 0.52 s, and with the 0.1 s after the last play this exceeds the reset
    // time of 0.5 s. The pitch then returns to its start value of 1.
    engine.StepFrames(31, 1.0f / 60);
    EXPECT_FLOAT_EQ(manager->pitchingSounds[0].currentPitch, 1);
}

TEST_F(AudioManagerTest, SurvivesLoadsAndASecondManagerMakesNoSources) {
    secondManagerInOther = true;
    engine.Scenes().LoadScene("Other");
    engine.StepFrames(2);
    EXPECT_EQ(AudioManager::Instance(engine), manager);
    SceneObject* second = engine.GetWorld().FindByName("Audio (2)");
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->ChildCount(), 0) << "no second set of sources";
    // Only the duplicate component goes; the object that carried it is still in the scene.
    EXPECT_EQ(second->GetComponent<AudioManager>(), nullptr);
    int playingMusic = 0;
    // Counts looping sources, since the music is the only sound here that loops. A second set
    // would make the count 2.
    for (std::size_t i = 0; i < manager->audioSources.size(); ++i) playingMusic += SourceAt(i)->Loop() ? 1 : 0;
    EXPECT_EQ(playingMusic, 1) << "music plays once";
}

TEST_F(AudioManagerTest, TheRenderedMixHasTheSoundAtItsTime) {
    AudioSystem& audio = AudioSystem::Of(engine);
    // The music must be silent before the capture starts, or the first half second would not be
    // quiet. Source 0 is the one playing it.
    manager->simpleSounds[1].playAndLoopOnStart = false;
    SourceAt(0)->Stop();
    audio.StartCapture();
    engine.StepFrames(30, 1.0f / 60);  // 0.5 s of silence
    manager->Play("Shoot");
    engine.StepFrames(30, 1.0f / 60);
    const auto& samples = audio.Captured();
    // The second window below reads samples up to index 44000, so a shorter capture has to end the
    // test here.
    ASSERT_GE(samples.size(), 44100u);
    auto rms = [&](std::size_t from, std::size_t to) {
        double sum = 0;
        for (std::size_t i = from; i < to; ++i) sum += samples[i] * samples[i];
        return std::sqrt(sum / static_cast<double>(to - from));
    };
    // The shot starts at 0.5 s, which is sample 22050 at 44100 per second. Both windows stop 50
    // samples short of that point, so a small shift in timing does not matter.
    EXPECT_LT(rms(0, 22000), 1e-4);
    EXPECT_GT(rms(22100, 44000), 0.2);
}

}  // namespace
}  // namespace epoch

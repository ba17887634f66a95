/*
 * Checks the shipped sounds and their loader: that the ids and clips are complete, that each clip
 * has the character its id calls for, that the cache returns the same samples, and that broken
 * files are reported while the rest loads. LoadSounds fills an AudioManager used as a plain record
 * and gathers problems in a ContentReport; the tests then measure the clips' samples. Two tests
 * run whole scenes instead, one to hear the stored sound setting and one to follow the single
 * manager across loads.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include <unistd.h>

#include "content/ContentLibrary.h"
#include "content/ContentReader.h"
#include "content/scenes/AudioSetup.h"
#include "content/scenes/GameScenes.h"
#include "core/Constants.h"
#include "core/PlayerData.h"
#include "feedback/AudioManager.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioSystem.h"
#include "platform/audio/SoundCache.h"
#include "platform/base/Log.h"
#include "platform/scene/Engine.h"
#include "platform/scene/SceneObject.h"
#include "platform/store/MemorySaveStore.h"
#include "tests/platform/audio/SignalAnalysis.h"

#ifndef EPOCH_SHIPPED_CONTENT_DIR
#error "the tests need the shipped content folder"
#endif

namespace epoch {
namespace {

namespace fs = std::filesystem;

// Searches the simple sounds and then the pitching ones, and returns the first match or null. The
// optional count covers both lists, which is how an id used twice is noticed. The result points
// into the manager's own lists, so it must not be kept after they change.
const AudioManager::Sound* Find(const AudioManager& records, const std::string& id, int* count = nullptr) {
    const AudioManager::Sound* found = nullptr;
    int n = 0;
    auto visit = [&](const AudioManager::Sound& sound) {
        // An exact comparison, so "HİT" and "HIT" are different ids.
        if (sound.id != id) return;
        if (!found) found = &sound;
        ++n;
    };
    for (const auto& s : records.simpleSounds) visit(s);
    for (const auto& s : records.pitchingSounds) visit(s);
    if (count) *count = n;
    return found;
}

// Joins the problems one to a line, for failure messages and for searching.
std::string All(const ContentReport& report) {
    std::string all;
    for (const std::string& p : report.Problems()) all += p + "\n";
    return all;
}

class SoundContentTest : public ::testing::Test {
protected:
    SoundContentTest() { engine.GetLog().SetSink(&log); }

    // Declared before the engine and so destroyed after it, because the engine's log holds a
    // pointer to this sink.
    CapturingLogSink log;
    Engine engine;
};

TEST_F(SoundContentTest, ShippedSoundsCarryEveryIdOnceWithAClip) {
    AudioManager records;
    ContentReport report;
    ASSERT_TRUE(LoadSounds(engine, EPOCH_SHIPPED_CONTENT_DIR, records, report)) << All(report);
    for (const char* id : {"Shoot", "HİT", "Calendar", "Positive", "won", "LevelUp", "Inc"}) {
        int count = 0;
        const AudioManager::Sound* sound = Find(records, id, &count);
        ASSERT_NE(sound, nullptr) << id;
        EXPECT_EQ(count, 1) << id << ": an id in both lists plays nothing";
        ASSERT_TRUE(sound->clip) << id;
        // The lower bound on the peak catches a clip that exists but is silent or hardly audible.
        EXPECT_GT(SignalAnalysis::Peak(sound->clip->Samples()), 0.3) << id;
        EXPECT_EQ(sound->soundType, AudioManager::SoundType::SoundEffect) << id;
    }
    EXPECT_EQ(Find(records, "HIT"), nullptr) << "the hit id has the dotted capital";
    int loops = 0;
    for (const auto& s : records.simpleSounds)
        if (s.playAndLoopOnStart) {
            ++loops;
            EXPECT_EQ(s.soundType, AudioManager::SoundType::Music);
        }
    EXPECT_EQ(loops, 1) << "one music loop";
}

// With a cache in the data folder the first heard start synthesises every clip and
// later starts read them all, with the same samples as a start without the cache.
TEST_F(SoundContentTest, LaterStartsReadEveryClipFromTheCacheUnchanged) {
    // The fixture's engine is given no cache, so these clips are the reference for both cached
    // starts.
    AudioManager plain;
    ContentReport report;
    ASSERT_TRUE(LoadSounds(engine, EPOCH_SHIPPED_CONTENT_DIR, plain, report)) << All(report);

    // The process id keeps test runs at the same time apart. The folder is also cleared first,
    // since one left over under a reused id would make the first start read clips instead of
    // synthesising them.
    const fs::path data = fs::temp_directory_path() / ("epoch-sound-cache-" + std::to_string(getpid()));
    fs::remove_all(data);
    int clips = 0;
    for (const int start : {1, 2}) {
        // Each round has an engine of its own, so the folder is all that the first start hands to
        // the second.
        Engine launch;
        launch.GetLog().SetSink(&log);
        // LoadSounds is given only the engine, so the cache must be among its services before the
        // load.
        auto& cache = launch.Services().Add(std::make_unique<SoundCache>(data, launch.GetLog()));
        AudioManager cached;
        ASSERT_TRUE(LoadSounds(launch, EPOCH_SHIPPED_CONTENT_DIR, cached, report)) << All(report);
        if (start == 1) {
            // The number is not fixed here: the first start sets it, and the second must read
            // exactly as many.
            clips = cache.ClipsSynthesised();
            EXPECT_GT(clips, 0);
            EXPECT_EQ(cache.ClipsRead(), 0);
        } else {
            EXPECT_EQ(cache.ClipsSynthesised(), 0) << "no synthesis on a later start";
            EXPECT_EQ(cache.ClipsRead(), clips);
        }
        ASSERT_EQ(cached.simpleSounds.size(), plain.simpleSounds.size());
        // The samples are compared for equality without a tolerance, so the cache has to store
        // them without loss. The sizes are asserted first because one index runs through both
        // lists.
        for (std::size_t i = 0; i < plain.simpleSounds.size(); ++i)
            EXPECT_EQ(cached.simpleSounds[i].clip->Samples(), plain.simpleSounds[i].clip->Samples()) << i;
        ASSERT_EQ(cached.pitchingSounds.size(), plain.pitchingSounds.size());
        for (std::size_t i = 0; i < plain.pitchingSounds.size(); ++i)
            EXPECT_EQ(cached.pitchingSounds[i].clip->Samples(), plain.pitchingSounds[i].clip->Samples()) << i;
    }
    EXPECT_EQ(log.CountErrors(), 0u);
    fs::remove_all(data);
}

// What each sound must sound like, measured on its clip.
struct Character {
    const char* id;
    double minSeconds;
    double maxSeconds;
    // Gets the samples and their rate and states its own expectations; the duration limits are
    // checked before it runs.
    std::function<void(std::span<const float>, int rate)> check;
};

class SoundCharacter : public SoundContentTest, public ::testing::WithParamInterface<Character> {};

TEST_P(SoundCharacter, SoundsLikeWhatItNames) {
    AudioManager records;
    ContentReport report;
    // The result is not looked at here. A missing record or clip stops the test at the assertion
    // below, before it is used.
    LoadSounds(engine, EPOCH_SHIPPED_CONTENT_DIR, records, report);
    const AudioManager::Sound* sound = Find(records, GetParam().id);
    ASSERT_TRUE(sound && sound->clip);
    EXPECT_GE(sound->clip->Duration(), GetParam().minSeconds);
    EXPECT_LE(sound->clip->Duration(), GetParam().maxSeconds);
    GetParam().check(sound->clip->Samples(), sound->clip->SampleRate());
}

using SA = SignalAnalysis;

INSTANTIATE_TEST_SUITE_P(
    Shipped, SoundCharacter,
    ::testing::Values(Character{"Shoot", 0.05, 0.25,
                                [](std::span<const float> s, int r) {
                                    // Compares the first 30 ms with a window of the same length
                                    // that starts at 80 ms. A factor of 4 in level is about 12 dB.
                                    EXPECT_GT(SA::Rms(s, r, 0, 0.03), 4 * SA::Rms(s, r, 0.08, 0.11))
                                        << "a sharp crack that dies away";
                                }},
                      Character{"HİT", 0.05, 0.25,
                                [](std::span<const float> s, int r) {
                                    EXPECT_LT(SA::DominantFrequency(s, r, 0, 0.12), 300) << "a low thud";
                                }},
                      Character{"Calendar", 0.2, 0.45,
                                [](std::span<const float> s, int r) {
                                    // Noise changes sign far more often than a low or middle tone
                                    // does, so a high crossing rate stands for the rustle.
                                    EXPECT_GT(SA::ZeroCrossingRate(s, r, 0, 0.25), 2000)
                                        << "paper noise, not a tone";
                                }},
                      Character{"Positive", 0.2, 0.6,
                                [](std::span<const float> s, int r) {
                                    EXPECT_GT(SA::DominantFrequency(s, r, 0.12, 0.3), 1000)
                                        << "a bright chime";
                                    // The upper bound complements the one on the frequency: a
                                    // bright noise could also have its strongest part above 1000,
                                    // but would cross zero more often than this.
                                    EXPECT_LT(SA::ZeroCrossingRate(s, r, 0.12, 0.3), 6000) << "tonal";
                                }},
                      Character{"won", 0.9, 1.6,
                                [](std::span<const float> s, int r) {
                                    // Only the order of the two pitches is fixed, so the tune may
                                    // change as long as it ends higher than it begins.
                                    EXPECT_LT(SA::DominantFrequency(s, r, 0.0, 0.13, 100, 2000),
                                              SA::DominantFrequency(s, r, 0.55, 0.95, 100, 2000))
                                        << "a fanfare climbing to its last note";
                                    // The window ends at 0.9 s, the shortest duration allowed for
                                    // this clip, so it lies within the clip.
                                    EXPECT_GT(SA::Rms(s, r, 0.6, 0.9), 0.1) << "held at the end";
                                }},
                      Character{"LevelUp", 0.8, 1.3,
                                [](std::span<const float> s, int r) {
                                    EXPECT_LT(SA::DominantFrequency(s, r, 0.02, 0.1, 100, 3000),
                                              SA::DominantFrequency(s, r, 0.65, 0.9, 100, 3000))
                                        << "rising";
                                }},
                      Character{"Inc", 0.3, 0.7,
                                [](std::span<const float> s, int r) {
                                    EXPECT_GT(SA::DominantFrequency(s, r, 0.15, 0.4), 2000)
                                        << "a cash-register ring";
                                }}),
    [](const ::testing::TestParamInfo<Character>& param) {
        // GoogleTest accepts only ASCII letters, digits and underscores in a parameter's name, so
        // the dotted capital is replaced in the name while the id keeps it.
        std::string name = param.param.id;
        return name == "HİT" ? std::string("HIT") : name;
    });

TEST_F(SoundContentTest, TheMusicLoopFillsItsBarsAndRepeatsSeamlessly) {
    AudioManager records;
    ContentReport report;
    LoadSounds(engine, EPOCH_SHIPPED_CONTENT_DIR, records, report);
    const AudioManager::SimpleSound* music = nullptr;
    for (const auto& s : records.simpleSounds)
        if (s.playAndLoopOnStart) music = &s;
    ASSERT_TRUE(music && music->clip);
    const auto& samples = music->clip->Samples();
    const int rate = music->clip->SampleRate();
    EXPECT_NEAR(music->clip->Duration(), 4.0, 1e-3);
    // Sixteen beats of 0.25 s fill the 4 s. Each is measured over its first 0.2 s, so a gap in the
    // pattern fails with the number of its beat.
    for (int beat = 0; beat < 16; ++beat)
        EXPECT_GT(SA::Rms(samples, rate, beat * 0.25, beat * 0.25 + 0.2), 0.02) << "beat " << beat;
    // In a loop the last sample is followed by the first, and a large step between them would be
    // heard as a click.
    EXPECT_LT(std::abs(samples.back() - samples.front()), 0.05) << "no click at the loop point";
}

// With the sound off in the record, the music that starts in the hand-over scene is
// silent from its first sample; with no record a new player hears it.
TEST_F(SoundContentTest, TheStoredSoundSettingHoldsFromTheFirstSample) {
    for (const bool stored : {false, true}) {
        Engine launch;
        // Both rounds get an empty store in memory, so they differ only in whether a record is
        // saved to it.
        auto& store = launch.Services().Add<SaveStore>(std::make_unique<MemorySaveStore>(launch.GetLog()));
        if (stored) {
            PlayerData record;
            record.soundEnabled = false;
            // Saved before the scene is loaded, because the setting has to hold from the first
            // sample of music.
            store.Save(Constants::PLAYER_DATA_KEY, record);
        }
        ContentReport report;
        ContentLibrary::Of(launch).Load(EPOCH_SHIPPED_CONTENT_DIR, report);
        RegisterGameScenes(launch);
        // Capture begins before the scene is loaded; begun later, it could miss a short burst at
        // the start.
        AudioSystem::Of(launch).StartCapture();
        launch.Scenes().LoadScene(Constants::HAND_OVER_SCENE);
        launch.StepFrames(6);
        const std::vector<float>& captured = AudioSystem::Of(launch).Captured();
        // An empty capture would leave the loudest value at 0 and let the silent case pass without
        // proving anything.
        ASSERT_FALSE(captured.empty());
        float loudest = 0;
        for (float sample : captured) loudest = std::max(loudest, std::fabs(sample));
        if (stored)
            EXPECT_EQ(loudest, 0.0f) << "not one sample of music with the sound off";
        else
            EXPECT_GT(loudest, 0.0f) << "a new player hears the music";
    }
}

TEST_F(SoundContentTest, OneManagerPerRunKeepsItsSourcesAndMusicAcrossLoads) {
    ContentLibrary& content = ContentLibrary::Of(engine);
    ContentReport report;
    // The library is filled before any scene is built, since BuildAudio is given nothing but the
    // engine.
    content.Load(EPOCH_SHIPPED_CONTENT_DIR, report);
    engine.Scenes().RegisterScene("Hand Over", [](Engine& e) { BuildAudio(e); });
    engine.Scenes().RegisterScene("Other", [](Engine& e) {
        // A scene author's own manager: it must not start a second set of sources or music.
        auto* second = e.GetWorld().CreateObject("Audio (2)")->AddComponent<AudioManager>();
        ContentReport ignored;
        LoadSounds(e, EPOCH_SHIPPED_CONTENT_DIR, *second, ignored);
    });
    engine.Scenes().LoadScene("Hand Over");
    engine.StepFrames(2);
    AudioManager* manager = AudioManager::Instance(engine);
    ASSERT_NE(manager, nullptr);
    EXPECT_EQ(manager->Object().Name(), "Audio Manager");
    EXPECT_EQ(manager->audioSources.size(), 5u);

    auto loopingSources = [&] {
        int looping = 0;
        for (const ObjectHandle& holder : manager->audioSources) {
            // A source counts only when it is playing and also set to loop, so a one-shot effect
            // or an idle looping source is left out.
            auto* source = holder->GetComponent<AudioSource>();
            looping += source->IsPlaying() && source->Loop() ? 1 : 0;
        }
        return looping;
    };
    EXPECT_EQ(loopingSources(), 1);

    engine.Scenes().LoadScene("Other");
    engine.StepFrames(2);
    SceneObject* second = engine.GetWorld().FindByName("Audio (2)");
    ASSERT_NE(second, nullptr);
    // The second object itself stays in the scene. Only its manager component is gone, and it has
    // made no child objects for sources.
    EXPECT_EQ(second->ChildCount(), 0) << "no second set of sources";
    EXPECT_EQ(second->GetComponent<AudioManager>(), nullptr);
    EXPECT_EQ(loopingSources(), 1) << "the music plays once";

    // Counted while the other scene is loaded, so the number includes "Audio (2)". Going back must
    // lower it by exactly one; a second manager left behind by BuildAudio would make it higher.
    const std::size_t objects = engine.GetWorld().ObjectCount();
    engine.Scenes().LoadScene("Hand Over");
    engine.StepFrames(2);
    EXPECT_EQ(AudioManager::Instance(engine), manager) << "kept across loads";
    EXPECT_EQ(engine.GetWorld().ObjectCount(), objects - 1)
        << "only the other scene's object went; no new manager";
    EXPECT_EQ(manager->audioSources.size(), 5u);
    EXPECT_EQ(loopingSources(), 1);
}

TEST_F(SoundContentTest, BrokenSoundFilesAreReportedWithFileAndPathAndTheRestLoads) {
    const fs::path root = fs::temp_directory_path() / ("epoch-sounds-" + std::to_string(::getpid()));
    // A failing assertion leaves the test before the clean-up at its end, so remains of an earlier
    // run are removed here as well.
    fs::remove_all(root);
    fs::create_directories(root / "config");
    fs::create_directories(root / "sounds");
    // The faults are spread over the records so that each message can be traced to its place.
    // Indexes count from 0: simpleSounds[3] is the record without an id, and its sound type is
    // unknown too. The patches "good", "broken" and "bad_layer" are written below, while "absent"
    // gets no file.
    std::ofstream(root / "config" / "sounds.json") << R"({
      "simpleSounds": [
        { "id": "Shoot", "patch": "good", "volume": "loud" },
        { "id": "Positive", "patch": "absent" },
        { "id": "won", "patch": "broken" },
        { "patch": "good", "soundType": "Noise" },
        { "id": "Inc", "patch": "bad_layer" }
      ],
      "pitchingSounds": [ { "id": "HİT", "patch": "good", "pitchStep": 2 } ],
      "musicSounds": []
    })";
    std::ofstream(root / "sounds" / "good.json")
        << R"({ "layers": [ { "waveform": "sine", "frequency": 440, "duration": 0.1 } ] })";
    std::ofstream(root / "sounds" / "broken.json") << "{ \"layers\": [";
    std::ofstream(root / "sounds" / "bad_layer.json")
        << R"({ "layers": [ { "waveform": "bell", "frequency": 440, "duration": 0.1 } ] })";
    AudioManager records;
    ContentReport report;
    // A single problem is enough for false, yet the records that could be read are in place, as
    // the checks at the end show.
    EXPECT_FALSE(LoadSounds(engine, root, records, report));
    const std::string all = All(report);
    // Each text is searched for as a part of the joined report, so neither the order of the
    // problems nor the rest of a message matters.
    for (const char* expected :
         {"config/sounds.json: musicSounds: unknown field",
          "config/sounds.json: simpleSounds[0].volume: wrong type", "sounds/absent.json: cannot be read",
          "sounds/broken.json: is not valid JSON",
          "config/sounds.json: simpleSounds[3].soundType: unknown value \"Noise\"",
          "config/sounds.json: simpleSounds[3].id: missing", "sounds/bad_layer.json: $.layers[0].waveform",
          "config/sounds.json: pitchingSounds[0].pitchStep: unknown field"})
        EXPECT_NE(all.find(expected), std::string::npos) << expected << "\n" << all;
    const AudioManager::Sound* shoot = Find(records, "Shoot");
    ASSERT_TRUE(shoot && shoot->clip) << "a record with a bad field still sounds";
    EXPECT_EQ(Find(records, "HİT")->clip, shoot->clip) << "a patch is rendered once";
    // A record whose patch cannot be read stays in the list without a clip, so code that plays a
    // record has to test the clip first.
    EXPECT_FALSE(Find(records, "Positive")->clip);
    fs::remove_all(root);
}

}  // namespace
}  // namespace epoch

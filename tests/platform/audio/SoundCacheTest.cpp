/*
 * Checks that a synthesised clip is stored on disk once, read back bit for bit on later starts,
 * and made again when its file is damaged. A later start is played by building another SoundCache
 * on the same temporary folder. The counters of clips read and synthesised show which way a clip
 * came, and a clip rendered directly by SoundSynth is the reference for its samples.
 */
#include "platform/audio/SoundCache.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "platform/base/Log.h"
#include "platform/base/SafeJson.h"
#include "tests/platform/store/TemporaryDirectory.h"

namespace epoch {
namespace {

constexpr int kRate = 22050;

// The shipped shot patch: short, with noise and a sweep.
struct PatchFile {
    // Kept as read, because the cache names its file from this text and not from the parsed patch.
    std::string text;
    SynthPatch patch;
};

PatchFile LoadShot() {
    PatchFile file;
    file.text =
        test::TemporaryDirectory::ReadFile(std::filesystem::path(EPOCH_AUDIO_PATCH_DIR) / "shoot.json");
    // A log of its own, so that messages from parsing stay out of the sink whose errors the tests
    // count.
    Log quiet;
    CapturingLogSink sink;
    quiet.SetSink(&sink);
    nlohmann::json json = nlohmann::json::parse(file.text);
    file.patch = SynthPatch::FromJson(json, quiet);
    return file;
}

class SoundCacheTest : public ::testing::Test {
protected:
    SoundCacheTest() { log.SetSink(&sink); }

    std::filesystem::path CacheFile() const {
        return dir.Path() / SoundCache::FileName(shot.patch.name, shot.text, kRate);
    }

    // Declaration order matters: `fresh` is rendered from `log` and `shot`, so both must come
    // before it.
    test::TemporaryDirectory dir;
    CapturingLogSink sink;
    Log log;
    PatchFile shot = LoadShot();
    AudioClip fresh = SoundSynth(log).Render(shot.patch, kRate);
};

TEST_F(SoundCacheTest, SynthesisesOnceAndReadsTheSameSamplesOnLaterStarts) {
    ASSERT_FALSE(fresh.Samples().empty());
    {
        // The scope ends the first cache before the second is built, as between two runs of the
        // program.
        SoundCache first(dir.Path(), log);
        AudioClip clip = first.Clip(shot.patch, shot.text, kRate);
        EXPECT_EQ(clip.Samples(), fresh.Samples());
        EXPECT_EQ(first.ClipsSynthesised(), 1);
        EXPECT_EQ(first.ClipsRead(), 0);
    }
    ASSERT_TRUE(std::filesystem::is_regular_file(CacheFile()));
    SoundCache second(dir.Path(), log);
    AudioClip clip = second.Clip(shot.patch, shot.text, kRate);
    EXPECT_EQ(second.ClipsRead(), 1);
    EXPECT_EQ(second.ClipsSynthesised(), 0) << "a later start reads, it does not synthesise";
    EXPECT_EQ(clip.Name(), fresh.Name());
    EXPECT_EQ(clip.SampleRate(), kRate);
    // Bit for bit, so that a captured run is the same with and without the cache.
    ASSERT_EQ(clip.SampleCount(), fresh.SampleCount());
    // Compares bytes, which is stricter than comparing floats: == would take -0 and +0 for the
    // same.
    EXPECT_EQ(std::memcmp(clip.Samples().data(), fresh.Samples().data(), clip.SampleCount() * sizeof(float)),
              0);
    EXPECT_EQ(sink.CountErrors(), 0u);
}

TEST_F(SoundCacheTest, AChangedPatchOrRateGetsAFileOfItsOwn) {
    const std::string name = SoundCache::FileName("Shoot", shot.text, kRate);
    // Even one added space, which leaves the patch's meaning alone, gives another file.
    EXPECT_NE(SoundCache::FileName("Shoot", shot.text + " ", kRate), name);
    EXPECT_NE(SoundCache::FileName("Shoot", shot.text, 44100), name);
    // The synthesiser's version is part of the name, so raising it leaves older files unread.
    EXPECT_NE(name.find(".v" + std::to_string(SoundSynth::kVersion) + "."), std::string::npos) << name;
    // A patch name cannot lead the file out of the folder.
    const std::string odd = SoundCache::FileName("../../x/y", shot.text, kRate);
    EXPECT_EQ(odd.find('/'), std::string::npos) << odd;
    // The six dots and slashes in front each become an underscore, as does the slash between x and
    // y.
    EXPECT_NE(odd.rfind("______x_y", 0), std::string::npos) << odd;
}

// The reason must match the text in the logged message word for word.
struct Damage {
    const char* label;
    std::function<void(std::string&)> apply;
    const char* reason;
};

class SoundCacheDamageTest : public SoundCacheTest, public ::testing::WithParamInterface<Damage> {};

TEST_P(SoundCacheDamageTest, ADamagedFileIsReportedAndRebuilt) {
    // A first cache writes a sound file, which is then damaged on disk.
    SoundCache(dir.Path(), log).Clip(shot.patch, shot.text, kRate);
    std::string bytes = test::TemporaryDirectory::ReadFile(CacheFile());
    GetParam().apply(bytes);
    test::TemporaryDirectory::WriteFile(CacheFile(), bytes);

    // A new cache, so the clip has to come from the file.
    SoundCache cache(dir.Path(), log);
    AudioClip clip = cache.Clip(shot.patch, shot.text, kRate);
    EXPECT_EQ(clip.Samples(), fresh.Samples()) << "the damaged samples are never used";
    EXPECT_EQ(cache.ClipsSynthesised(), 1);
    EXPECT_TRUE(sink.ContainsError(std::string("Sound cache: ") + CacheFile().string() + " is damaged (" +
                                   GetParam().reason + "); synthesising the clip again"))
        << GetParam().label;

    // Rebuilt: the next start reads it again.
    SoundCache next(dir.Path(), log);
    EXPECT_EQ(next.Clip(shot.patch, shot.text, kRate).Samples(), fresh.Samples());
    EXPECT_EQ(next.ClipsRead(), 1);
}

// Halving the file is reported by its checksum, not as too short, and a changed first byte as
// another format, not as a bad checksum.
INSTANTIATE_TEST_SUITE_P(
    Cases, SoundCacheDamageTest,
    ::testing::Values(Damage{"empty", [](std::string& b) { b.clear(); }, "it is too short"},
                      Damage{"cut short", [](std::string& b) { b.resize(b.size() / 2); },
                             "its checksum does not match"},
                      Damage{"one sample flipped", [](std::string& b) { b[b.size() / 2] ^= 0x40; },
                             "its checksum does not match"},
                      Damage{"another format", [](std::string& b) { b[0] = 'X'; }, "it is not a clip file"}),
    [](const ::testing::TestParamInfo<Damage>& param) {
        // GoogleTest allows only letters, digits and underscores in these names, and the labels
        // contain spaces.
        std::string name = param.param.label;
        for (char& c : name)
            if (c == ' ') c = '_';
        return name;
    });

}  // namespace
}  // namespace epoch

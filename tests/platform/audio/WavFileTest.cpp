/*
 * Sends samples through WavWriter to disk and back through WavReader, then compares them or checks
 * the logged refusal. Tests for faulty input start from a good file and edit its bytes, so they
 * rely on where the writer puts its header fields. The last test puts the synth and the mixer in
 * front of that chain and measures the recording. Each test works in a folder of its own, made and
 * removed by the fixture.
 */
#include <gtest/gtest.h>

#include <unistd.h>
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio/AudioMixer.h"
#include "platform/audio/SoundSynth.h"
#include "platform/audio/WavReader.h"
#include "platform/audio/WavWriter.h"
#include "platform/base/Log.h"
#include "tests/platform/audio/SignalAnalysis.h"

namespace epoch {
namespace {

namespace fs = std::filesystem;

class WavFileTest : public ::testing::Test {
protected:
    WavFileTest() {
        log.SetSink(&sink);
        // One folder per test and process, so parallel test runs do not meet.
        const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name =
            "epoch-audio-" + std::to_string(::getpid()) + "-" + test->test_suite_name() + "-" + test->name();
        // Parameterised tests carry slashes, as in Formats/WavRoundTripTest and
        // ReadsBackWhatWasWritten/0. Left in, they would create nested folders, of which the
        // destructor would remove just the innermost.
        std::replace(name.begin(), name.end(), '/', '-');
        folder = fs::temp_directory_path() / name;
        fs::create_directories(folder);
    }
    // Runs after a failed test as well, so its files do not pile up in the temporary folder.
    ~WavFileTest() override { fs::remove_all(folder); }

    const fs::path& Folder() const { return folder; }
    std::string PathOf(const std::string& name) const { return (Folder() / name).string(); }

    // Gives an empty vector if the file cannot be opened.
    std::vector<char> Bytes(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    // The stream is a temporary that closes at the end of the statement, so the bytes are on disk
    // before a reader opens the file.
    void Store(const std::string& path, const std::vector<char>& bytes) {
        std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }

    // The log must be declared before the writer and reader built from it, and the sink before the
    // log.
    CapturingLogSink sink;
    Log log;
    WavWriter writer{log};
    WavReader reader{log};
    fs::path folder;
};

struct RoundTripCase {
    int channels;
    int sampleRate;
};

class WavRoundTripTest : public WavFileTest, public ::testing::WithParamInterface<RoundTripCase> {};

TEST_P(WavRoundTripTest, ReadsBackWhatWasWritten) {
    std::vector<float> samples = SignalAnalysis::Sine(440, 0.1, GetParam().sampleRate, 0.9f);
    // The writer refuses a count that does not divide by the channels: 2205 samples, for example,
    // would leave half a stereo frame.
    if (samples.size() % GetParam().channels != 0) samples.push_back(0.0f);  // whole frames
    samples[0] = 1.7f;  // beyond full scale: clamped, not wrapped
    samples[1] = -2.0f;
    std::string path = PathOf("out.wav");

    ASSERT_TRUE(writer.Write(path, samples, GetParam().channels, GetParam().sampleRate));
    std::optional<WavReader::Sound> sound = reader.Read(path);

    ASSERT_TRUE(sound.has_value());
    EXPECT_TRUE(sink.Entries().empty());
    EXPECT_EQ(sound->channels, GetParam().channels);
    EXPECT_EQ(sound->sampleRate, GetParam().sampleRate);
    ASSERT_EQ(sound->samples.size(), samples.size());
    // One step of a 16-bit sample is 1/32767, so rounding may cost that much. The first two
    // samples must come back as 1.0 and -1.0.
    for (std::size_t i = 0; i < samples.size(); ++i)
        ASSERT_NEAR(sound->samples[i], std::clamp(samples[i], -1.0f, 1.0f), 1.0 / 32767) << i;
    // No temporary file may remain beside the finished one.
    EXPECT_FALSE(fs::exists(path + ".tmp"));
}

INSTANTIATE_TEST_SUITE_P(Formats, WavRoundTripTest,
                         ::testing::Values(RoundTripCase{1, 44100}, RoundTripCase{2, 44100},
                                           RoundTripCase{1, 22050}));

// The second sound is the shorter one, so anything left of the first 1000 samples would show in
// the count.
TEST_F(WavFileTest, ReplacesAnExistingFile) {
    std::string path = PathOf("out.wav");
    ASSERT_TRUE(writer.Write(path, std::vector<float>(1000, 0.5f)));
    ASSERT_TRUE(writer.Write(path, std::vector<float>(10, -0.5f)));

    std::optional<WavReader::Sound> sound = reader.Read(path);
    ASSERT_TRUE(sound.has_value());
    EXPECT_EQ(sound->samples.size(), 10u);
}

TEST_F(WavFileTest, WriteFailuresAreLoggedAndLeaveNothingBehind) {
    std::string missing = PathOf("no-such-folder/out.wav");
    EXPECT_FALSE(writer.Write(missing, std::vector<float>(10, 0.0f)));
    EXPECT_TRUE(sink.ContainsError("[WavWriter] " + missing + ": cannot write"));

    // Nine samples do divide by three, so it is the channel count itself that is refused here.
    EXPECT_FALSE(writer.Write(PathOf("three.wav"), std::vector<float>(9, 0.0f), 3));
    // Nine samples in two channels leave half a frame over.
    EXPECT_FALSE(writer.Write(PathOf("odd.wav"), std::vector<float>(9, 0.0f), 2));
    EXPECT_EQ(sink.CountErrors(), 3u);
    // Checks the whole folder, so neither a partial output nor a temporary file may be left by the
    // refused writes.
    EXPECT_TRUE(fs::is_empty(Folder()));
}

TEST_F(WavFileTest, ReaderRefusesWhatIsNotSixteenBitPcm) {
    std::string good = PathOf("good.wav");
    ASSERT_TRUE(writer.Write(good, std::vector<float>(100, 0.25f)));
    std::vector<char> bytes = Bytes(good);

    std::string text = PathOf("text.wav");
    Store(text, {'h', 'e', 'l', 'l', 'o'});
    std::string cut = PathOf("cut.wav");
    // The header still promises 200 bytes of samples, 100 of two bytes each, but only 180 are
    // left.
    Store(cut, std::vector<char>(bytes.begin(), bytes.end() - 20));
    std::string floats = PathOf("float.wav");
    std::vector<char> floatBytes = bytes;
    // Byte 20 is the low byte of the format tag: 12 bytes of RIFF header and 8 of chunk header
    // come before it.
    floatBytes[20] = 3;  // format 3: IEEE float samples
    Store(floats, floatBytes);

    EXPECT_FALSE(reader.Read(PathOf("missing.wav")).has_value());
    EXPECT_FALSE(reader.Read(text).has_value());
    EXPECT_FALSE(reader.Read(cut).has_value());
    EXPECT_FALSE(reader.Read(floats).has_value());
    EXPECT_TRUE(sink.ContainsError("cannot open"));
    EXPECT_TRUE(sink.ContainsError("not a WAV file"));
    EXPECT_TRUE(sink.ContainsError("runs past the end"));
    EXPECT_TRUE(sink.ContainsError("not 16-bit PCM"));
}

TEST_F(WavFileTest, ReaderSkipsChunksItDoesNotKnow) {
    std::string path = PathOf("list.wav");
    ASSERT_TRUE(writer.Write(path, std::vector<float>(100, 0.25f)));
    std::vector<char> bytes = Bytes(path);
    // An odd-sized "LIST" chunk (padded to even) between the format and the data.
    const std::vector<char> list = {'L', 'I', 'S', 'T', 3, 0, 0, 0, 'a', 'b', 'c', 0};
    // Offset 36 is the end of the 12-byte RIFF header and the 24-byte format chunk. The new chunk
    // states a size of 3 but takes up 4 bytes with its padding, so a reader that skipped 3 would
    // look for the data chunk one byte too early.
    bytes.insert(bytes.begin() + 36, list.begin(), list.end());
    Store(path, bytes);

    std::optional<WavReader::Sound> sound = reader.Read(path);
    ASSERT_TRUE(sound.has_value());
    EXPECT_EQ(sound->samples.size(), 100u);
    EXPECT_NEAR(sound->samples[50], 0.25f, 1e-4);
}

// A headless run: the game asks for a chime 0.2 s in, the mixer records what
// it played, and the recording shows the chime at that moment and pitch.
TEST_F(WavFileTest, HeadlessRunRecordsWhatItPlayed) {
    SynthPatch chime;
    SynthPatch::Layer note;
    note.startFrequency = note.endFrequency = 1046.5f;
    note.duration = 0.3f;
    chime.layers = {note};
    auto clip = std::make_shared<const AudioClip>(SoundSynth(log).Render(chime));
    AudioMixer mixer(log);
    std::vector<float> capture;
    // Set before time advances, so the silence ahead of the chime is recorded too and positions in
    // the capture equal times in the run.
    mixer.SetCapture(&capture);
    VoiceHandle voice = mixer.CreateVoice();
    mixer.SetClip(voice, clip);
    mixer.PlayDelayed(voice, 0.2);
    // Sixty steps of 1/60 s make one second, enough for the chime from 0.2 to 0.5 s and the
    // silence after it.
    for (int frame = 0; frame < 60; ++frame) mixer.Advance(1.0 / 60.0);
    std::string path = PathOf("run.wav");

    ASSERT_TRUE(writer.Write(path, capture));
    std::optional<WavReader::Sound> sound = reader.Read(path);

    ASSERT_TRUE(sound.has_value());
    EXPECT_LT(SignalAnalysis::Rms(sound->samples, 44100, 0.0, 0.2), 1e-4);
    // A full-scale sine has an RMS of about 0.707, so 0.6 shows the chime at nearly full level.
    // The window keeps clear of both its ends.
    EXPECT_GT(SignalAnalysis::Rms(sound->samples, 44100, 0.22, 0.45), 0.6);
    EXPECT_NEAR(SignalAnalysis::DominantFrequency(sound->samples, 44100, 0.22, 0.45), 1046.5, 1.0);
    EXPECT_LT(SignalAnalysis::Rms(sound->samples, 44100, 0.5, 1.0), 1e-4);
}

}  // namespace
}  // namespace epoch

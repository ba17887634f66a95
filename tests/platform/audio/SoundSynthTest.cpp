/*
 * Renders patches into clips and measures the samples rather than comparing them with stored
 * audio: dominant frequency, RMS, peak and zero crossings over windows given in seconds. The
 * earlier tests build patches in code and vary one property of a layer or patch at a time; the
 * later ones load the game's JSON patches and check that they keep their length, level and pitch.
 * Both kinds share a fixture whose synth logs into memory, so a test can also assert on what was
 * reported.
 */
#include "platform/audio/SoundSynth.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <string>

#include "platform/base/Log.h"
#include "tests/platform/audio/SignalAnalysis.h"

namespace epoch {
namespace {

// Tests that call Render without a rate still measure with kRate, so it has to equal the rate the
// synth uses by default.
constexpr int kRate = 44100;

// Start and end frequency are set alike, so the pitch holds still; the fields not set here keep
// their Layer defaults until a test changes them.
SynthPatch::Layer Tone(SynthPatch::Waveform waveform, float frequency, float duration) {
    SynthPatch::Layer layer;
    layer.waveform = waveform;
    layer.startFrequency = frequency;
    layer.endFrequency = frequency;
    layer.duration = duration;
    return layer;
}

class SoundSynthTest : public ::testing::Test {
protected:
    // Connected before the test body runs, so lines logged by its first render are captured too.
    SoundSynthTest() { log.SetSink(&sink); }

    // Sets nothing on the patch but its layers, so gain, seed, length and normalising stay at
    // their defaults.
    AudioClip RenderLayers(std::vector<SynthPatch::Layer> layers, int rate = kRate) {
        SynthPatch patch;
        patch.layers = std::move(layers);
        return synth.Render(patch, rate);
    }

    // The order of these members matters: synth is built from log, so log must come before it, and
    // destruction runs backwards, so the sink outlives the log that was given its address.
    CapturingLogSink sink;
    Log log;
    SoundSynth synth{log};
};

// The label becomes the end of the test's name, so it must be unique in the list and made of
// letters, digits or underscores.
struct ToneCase {
    const char* label;
    SynthPatch::Waveform waveform;
    float frequency;
    int sampleRate;
};

class SoundSynthToneTest : public SoundSynthTest, public ::testing::WithParamInterface<ToneCase> {};

TEST_P(SoundSynthToneTest, SoundsAtTheRequestedFrequency) {
    const ToneCase& tone = GetParam();
    AudioClip clip = RenderLayers({Tone(tone.waveform, tone.frequency, 0.5f)}, tone.sampleRate);

    ASSERT_EQ(clip.SampleRate(), tone.sampleRate);
    // The tolerance of 0.0001 s is about four samples at 44100 Hz, which allows for rounding the
    // length to whole samples.
    EXPECT_NEAR(clip.Duration(), 0.5, 1e-4);
    // Measuring from 0.1 to 0.4 s leaves out both ends of the tone, where an envelope may still be
    // rising or falling.
    EXPECT_NEAR(SignalAnalysis::DominantFrequency(clip.Samples(), tone.sampleRate, 0.1, 0.4), tone.frequency,
                1.0);
}

// The case at 22050 Hz shows that the phase step follows the requested rate: stepped as if for
// 44100 Hz, the 1000 Hz tone would come out at 500 Hz.
INSTANTIATE_TEST_SUITE_P(
    Waveforms, SoundSynthToneTest,
    ::testing::Values(ToneCase{"Sine440", SynthPatch::Waveform::Sine, 440.0f, kRate},
                      ToneCase{"Square440", SynthPatch::Waveform::Square, 440.0f, kRate},
                      ToneCase{"Triangle440", SynthPatch::Waveform::Triangle, 440.0f, kRate},
                      ToneCase{"Saw440", SynthPatch::Waveform::Saw, 440.0f, kRate},
                      ToneCase{"Sine1000At22050", SynthPatch::Waveform::Sine, 1000.0f, 22050}),
    [](const ::testing::TestParamInfo<ToneCase>& testCase) { return testCase.param.label; });

TEST_F(SoundSynthTest, EnvelopePlacesAndShapesTheLayer) {
    SynthPatch::Layer layer = Tone(SynthPatch::Waveform::Sine, 440.0f, 0.4f);
    layer.startTime = 0.1f;
    // Attack, decay, sustain level and release. Counted from the start at 0.1 s, the attack ends
    // at 0.15 s and the decay at 0.2 s. The release takes the last 0.1 s of the duration, 0.4 to
    // 0.5 s, and is not added after it, which is why the clip lasts 0.5 s and not 0.6 s.
    layer.envelope = {0.05f, 0.05f, 0.5f, 0.1f};
    AudioClip clip = RenderLayers({layer});
    const std::vector<float>& s = clip.Samples();
    // The RMS of a sine at full scale, about 0.707. The levels below are fractions of it, so they
    // can be read as envelope values.
    const double sineRms = 1.0 / std::sqrt(2.0);

    EXPECT_NEAR(clip.Duration(), 0.5, 1e-4);
    // Compared exactly, since samples ahead of the layer must be zero and not merely quiet.
    EXPECT_EQ(SignalAnalysis::Rms(s, kRate, 0.0, 0.1), 0.0);                         // before its start
    EXPECT_LT(SignalAnalysis::Rms(s, kRate, 0.1, 0.12), 0.5 * sineRms);              // attack rising
    // Samples 6000 to 6999 run from about 0.136 to 0.159 s and so enclose the top of the attack at
    // sample 6615.
    EXPECT_NEAR(SignalAnalysis::Peak(std::span(s).subspan(6000, 1000)), 1.0, 0.02);  // attack top at 0.15 s
    // The decay falls from 1 to 0.5 in 0.05 s: it is at 0.8 at 0.17 s and at 0.7 at 0.18 s, 0.75
    // on average.
    EXPECT_NEAR(SignalAnalysis::Rms(s, kRate, 0.17, 0.18), 0.75 * sineRms, 0.03);  // half way down the decay
    EXPECT_NEAR(SignalAnalysis::Rms(s, kRate, 0.22, 0.38), 0.5 * sineRms, 0.01);   // sustain level
    EXPECT_LT(SignalAnalysis::Rms(s, kRate, 0.46, 0.5), 0.2 * sineRms);            // releasing
    EXPECT_LT(std::abs(s.back()), 0.01f);                                          // silent at the end
}

TEST_F(SoundSynthTest, SweepGlidesExponentially) {
    SynthPatch::Layer layer = Tone(SynthPatch::Waveform::Sine, 200.0f, 1.0f);
    layer.endFrequency = 800.0f;
    AudioClip clip = RenderLayers({layer});

    // Half way through an exponential glide is the geometric mean, 400 Hz; a linear one would be at 500.
    EXPECT_NEAR(SignalAnalysis::DominantFrequency(clip.Samples(), kRate, 0.48, 0.52), 400.0, 6.0);
    // The pitch follows 200 * 4^t, so the middle of this window, 0.015 s, lies near 204 Hz. The
    // window holds only about six cycles, hence the wide tolerance.
    EXPECT_NEAR(SignalAnalysis::DominantFrequency(clip.Samples(), kRate, 0.0, 0.03), 205.0, 8.0);
    // The middle, 0.985 s, lies near 784 Hz, so the reading stays a little short of the final 800.
    EXPECT_NEAR(SignalAnalysis::DominantFrequency(clip.Samples(), kRate, 0.97, 1.0), 790.0, 15.0);
}

TEST_F(SoundSynthTest, VibratoBendsThePitchAroundTheNote) {
    SynthPatch::Layer layer = Tone(SynthPatch::Waveform::Sine, 440.0f, 1.0f);
    layer.vibrato = {2.0f, 2.0f};  // two semitones either way, twice a second
    AudioClip clip = RenderLayers({layer});

    // The wobble peaks at 1/8 s and bottoms out at 3/8 s.
    EXPECT_NEAR(SignalAnalysis::DominantFrequency(clip.Samples(), kRate, 0.105, 0.145),
                440.0 * std::exp2(2.0 / 12), 8.0);
    // A depth in semitones multiplies the pitch by 2^(depth/12), so the extremes are about 493.9
    // and 392.0 Hz: 54 Hz above the note but 48 Hz below it.
    EXPECT_NEAR(SignalAnalysis::DominantFrequency(clip.Samples(), kRate, 0.355, 0.395),
                440.0 * std::exp2(-2.0 / 12), 8.0);
}

// One patch is rendered four times: twice unchanged, then with another seed, then with a low pass
// added.
TEST_F(SoundSynthTest, NoiseIsSeededAndTheLowPassDarkensIt) {
    SynthPatch patch;
    patch.layers = {Tone(SynthPatch::Waveform::Noise, 0.0f, 0.5f)};
    AudioClip first = synth.Render(patch);
    AudioClip again = synth.Render(patch);
    patch.seed = 2;
    AudioClip otherSeed = synth.Render(patch);
    // The seed is still 2 here, so dark and first hold different noise and can be compared by
    // their statistics but not sample by sample.
    patch.layers[0].lowPassHz = 500.0f;
    AudioClip dark = synth.Render(patch);

    EXPECT_EQ(first.Samples(), again.Samples());
    EXPECT_NE(first.Samples(), otherSeed.Samples());
    EXPECT_GT(SignalAnalysis::Rms(first.Samples(), kRate, 0.1, 0.4),
              0.4);  // white noise in [-1, 1]: about 0.58
    // Independent random samples change sign at about every second step, roughly 22050 times a
    // second at this rate, so the bound of 15000 below leaves ample room.
    double white = SignalAnalysis::ZeroCrossingRate(first.Samples(), kRate, 0.1, 0.4);
    double filtered = SignalAnalysis::ZeroCrossingRate(dark.Samples(), kRate, 0.1, 0.4);
    EXPECT_GT(white, 15000.0);
    EXPECT_LT(filtered, white / 3);
}

TEST_F(SoundSynthTest, GainScalesAndNormaliseSetsThePeak) {
    SynthPatch patch;
    // Two identical layers add up to a peak of 2, which a gain of 0.25 brings to 0.5.
    patch.layers = {Tone(SynthPatch::Waveform::Sine, 440.0f, 0.3f),
                    Tone(SynthPatch::Waveform::Sine, 440.0f, 0.3f)};
    patch.gain = 0.25f;
    EXPECT_NEAR(SignalAnalysis::Peak(synth.Render(patch).Samples()), 0.5, 0.01);  // two layers in phase

    patch.gain = 1.0f;
    EXPECT_FLOAT_EQ(SignalAnalysis::Peak(synth.Render(patch).Samples()), 1.0f);  // clipped, not wrapped

    // When normalising, the gain is the peak to reach and not a factor: the sum of 2 is brought to
    // 0.6, whereas plain scaling would give 1.2 and clip at 1.
    patch.normalize = true;
    patch.gain = 0.6f;
    EXPECT_NEAR(SignalAnalysis::Peak(synth.Render(patch).Samples()), 0.6, 1e-5);
}

TEST_F(SoundSynthTest, LengthPadsOrCutsTheClip) {
    SynthPatch patch;
    patch.layers = {Tone(SynthPatch::Waveform::Sine, 440.0f, 0.1f)};
    patch.length = 0.3f;
    AudioClip padded = synth.Render(patch);
    patch.length = 0.05f;
    AudioClip cut = synth.Render(patch);

    // 0.3 s is 13230 samples; the tone covers the first 0.1 s and the rest must be exact silence.
    EXPECT_EQ(padded.SampleCount(), static_cast<std::size_t>(0.3 * kRate));
    EXPECT_EQ(SignalAnalysis::Rms(padded.Samples(), kRate, 0.1, 0.3), 0.0);
    EXPECT_EQ(cut.SampleCount(), static_cast<std::size_t>(0.05 * kRate));
}

// No clip can be built on a rate of 0, so the render falls back to the default rate, keeps the
// patch's name and reports the fault under that name.
TEST_F(SoundSynthTest, BadSampleRateIsLoggedAndReplaced) {
    SynthPatch patch;
    patch.name = "Beep";
    patch.layers = {Tone(SynthPatch::Waveform::Sine, 440.0f, 0.1f)};
    AudioClip clip = synth.Render(patch, 0);

    EXPECT_EQ(clip.SampleRate(), AudioClip::kDefaultSampleRate);
    EXPECT_EQ(clip.Name(), "Beep");
    EXPECT_TRUE(sink.ContainsError("[SoundSynth] Beep: sample rate 0"));
}

// A run nobody hears gets silent clips: same name, rate, length and log lines.
TEST_F(SoundSynthTest, SilentRenderMatchesTheRealOneInAllButTheSamples) {
    // The cases take a length of 0, one beyond the end of the layers, one that cuts them short, a
    // very long one, and a rate of 0, which also has to log alike in both renders.
    struct Case {
        float length;
        int rate;
    };
    for (const Case c :
         {Case{0, kRate}, Case{0.3f, kRate}, Case{0.05f, 22050}, Case{90, kRate}, Case{0, 0}}) {
        SynthPatch patch;
        patch.name = "Beep";
        patch.length = c.length;
        patch.layers = {Tone(SynthPatch::Waveform::Sine, 440.0f, 0.1f),
                        Tone(SynthPatch::Waveform::Noise, 440.0f, 0.2f)};
        // The second layer now ends at 0.05 + 0.2 = 0.25 s, after the first one's 0.1 s, so start
        // times matter to the length and not durations alone.
        patch.layers[1].startTime = 0.05f;
        AudioClip real = synth.Render(patch, c.rate);
        // This has to be a copy, because the sink is cleared next and then filled again by the
        // silent render.
        const auto realLines = sink.Entries();
        sink.Clear();
        AudioClip silent = synth.RenderSilent(patch, c.rate);

        EXPECT_EQ(silent.Name(), real.Name());
        EXPECT_EQ(silent.SampleRate(), real.SampleRate());
        EXPECT_EQ(silent.SampleCount(), real.SampleCount()) << "length " << c.length;
        // An assertion that stops the test, because the loop below indexes the sink by the number
        // of real lines.
        ASSERT_EQ(sink.Entries().size(), realLines.size());
        for (std::size_t i = 0; i < realLines.size(); ++i)
            EXPECT_EQ(sink.Entries()[i].line, realLines[i].line);
        EXPECT_EQ(SignalAnalysis::Peak(silent.Samples()), 0.0);
        // Lines left over here would be counted as part of the next case's real render.
        sink.Clear();
    }
}

// The game's own patches, as shipped in the fixtures folder.
class GamePatchTest : public SoundSynthTest {
protected:
    // The same log goes to the JSON reader and the synth, so faults from either step end up in the
    // sink.
    AudioClip RenderFile(const std::string& file) {
        std::ifstream in(std::string(EPOCH_AUDIO_PATCH_DIR) + "/" + file);
        EXPECT_TRUE(in.good()) << file;
        // A fatal assertion cannot be used in a function that returns a value, so a missing file
        // is recorded as a failure above and an empty clip is returned.
        if (!in) return {};
        SynthPatch patch = SynthPatch::FromJson(nlohmann::json::parse(in), log);
        return synth.Render(patch);
    }
};

// Both bounds are inclusive; equal bounds, as for the music loop, demand that exact length.
struct GamePatchCase {
    const char* file;
    double minSeconds;
    double maxSeconds;
};

class GamePatchFileTest : public GamePatchTest, public ::testing::WithParamInterface<GamePatchCase> {};

TEST_P(GamePatchFileTest, ReadsCleanlyAndSoundsWithoutClipping) {
    AudioClip clip = RenderFile(GetParam().file);

    // The message is built only when the check fails, so front() is not called on an empty list.
    EXPECT_TRUE(sink.Entries().empty()) << sink.Entries().front().line;
    EXPECT_GE(clip.Duration(), GetParam().minSeconds);
    EXPECT_LE(clip.Duration(), GetParam().maxSeconds);
    EXPECT_GT(SignalAnalysis::Rms(clip.Samples(), clip.SampleRate(), 0.0, clip.Duration()), 0.05);
    // A clipped sample sits at 1.0, so a peak below 0.99 also rules out clipping.
    EXPECT_LT(SignalAnalysis::Peak(clip.Samples()), 0.99);  // normalised below full scale
}

INSTANTIATE_TEST_SUITE_P(
    Fixtures, GamePatchFileTest,
    ::testing::Values(GamePatchCase{"shoot.json", 0.05, 0.25}, GamePatchCase{"hit.json", 0.05, 0.3},
                      GamePatchCase{"paper_tear.json", 0.2, 0.5}, GamePatchCase{"positive.json", 0.3, 0.6},
                      GamePatchCase{"won.json", 0.8, 1.5}, GamePatchCase{"level_up.json", 0.7, 1.3},
                      GamePatchCase{"purchase.json", 0.4, 0.8}, GamePatchCase{"music_loop.json", 2.0, 2.0}),
    [](const ::testing::TestParamInfo<GamePatchCase>& testCase) {
        std::string name = testCase.param.file;
        // The dot is not allowed in a test name, so the extension goes; with the underscores
        // removed as well, level_up.json becomes levelup.
        name.resize(name.find('.'));
        std::erase(name, '_');
        return name;
    });

TEST_F(GamePatchTest, ShotIsAPunchThatDiesAway) {
    AudioClip clip = RenderFile("shoot.json");
    // The closing window is counted back from the real end, since the patch may last anything from
    // 0.05 to 0.25 s.
    double end = clip.Duration();

    EXPECT_GT(SignalAnalysis::Rms(clip.Samples(), kRate, 0.0, 0.03),
              4 * SignalAnalysis::Rms(clip.Samples(), kRate, end - 0.03, end));
}

TEST_F(GamePatchTest, HitIsALowThump) {
    AudioClip clip = RenderFile("hit.json");

    EXPECT_LT(SignalAnalysis::DominantFrequency(clip.Samples(), kRate, 0.0, 0.1), 200.0);
}

TEST_F(GamePatchTest, PaperTearIsBrightNoise) {
    AudioClip clip = RenderFile("paper_tear.json");

    // No tone dominates a tear: it crosses zero far more often than any of the game's notes.
    EXPECT_GT(SignalAnalysis::ZeroCrossingRate(clip.Samples(), kRate, 0.0, 0.25), 3000.0);
}

TEST_F(GamePatchTest, PositiveChimeRingsAFifthUpwards) {
    AudioClip clip = RenderFile("positive.json");

    // The two pitches stand in the ratio 1568.0 / 1046.5, about 3 to 2, which is a fifth. Each is
    // measured in a window of its own.
    EXPECT_NEAR(SignalAnalysis::DominantFrequency(clip.Samples(), kRate, 0.01, 0.075), 1046.5, 3.0);
    EXPECT_NEAR(SignalAnalysis::DominantFrequency(clip.Samples(), kRate, 0.26, 0.4), 1568.0, 3.0);
}

TEST_F(GamePatchTest, WinFanfareClimbsToItsTopNote) {
    AudioClip clip = RenderFile("won.json");
    const double notes[] = {392.0, 523.25, 659.25, 783.99};

    for (int i = 0; i < 4; ++i) {
        // Notes begin 0.15 s apart. The window skips the first 0.02 s of a note and closes 0.03 s
        // before the next: for i = 2 it runs from 0.32 to 0.42 s.
        double start = 0.15 * i + 0.02;
        EXPECT_NEAR(SignalAnalysis::DominantFrequency(clip.Samples(), kRate, start, start + 0.1), notes[i],
                    5.0)
            << "note " << i;
    }
}

TEST_F(GamePatchTest, LevelUpSweepsUpIntoItsArpeggio) {
    AudioClip clip = RenderFile("level_up.json");
    const std::vector<float>& s = clip.Samples();

    double early = SignalAnalysis::DominantFrequency(s, kRate, 0.02, 0.08);
    double late = SignalAnalysis::DominantFrequency(s, kRate, 0.27, 0.33);
    // More than twice the frequency means that the sweep climbs over an octave between the two
    // windows.
    EXPECT_GT(late, 2.0 * early);
    // The top note wobbles by 0.2 of a semitone, about 12 Hz.
    EXPECT_NEAR(SignalAnalysis::DominantFrequency(s, kRate, 0.7, 0.9), 1046.5, 12.0);
}

TEST_F(GamePatchTest, PurchaseRingsHighAfterTheRattle) {
    AudioClip clip = RenderFile("purchase.json");

    // The search is bounded to 1000 to 8000 Hz, so that lower parts of the sound are not taken for
    // the ring.
    EXPECT_NEAR(SignalAnalysis::DominantFrequency(clip.Samples(), kRate, 0.2, 0.35, 1000.0, 8000.0), 2637.0,
                5.0);
}

TEST_F(GamePatchTest, MusicLoopKeepsTheBeatAndLoopsWithoutAClick) {
    AudioClip clip = RenderFile("music_loop.json");
    const std::vector<float>& s = clip.Samples();

    EXPECT_EQ(clip.SampleCount(), 2u * kRate);  // one bar at 120 beats a minute
    // It starts from silence and has faded out by its end, so the seam of the loop does not click.
    EXPECT_LT(std::abs(s.front()), 0.001f);
    // RMS over the last 0.02 s is used because a single last sample could be near zero just by
    // lying on a crossing.
    EXPECT_LT(SignalAnalysis::Rms(s, kRate, 1.98, 2.0), 0.001);
    // An arpeggio: successive eighth notes sound different pitches.
    double first = SignalAnalysis::DominantFrequency(s, kRate, 0.03, 0.2, 150.0, 1000.0);
    // An eighth note lasts 0.25 s at this tempo, so this window lies at the same place in the
    // second note as the one above does in the first.
    double second = SignalAnalysis::DominantFrequency(s, kRate, 0.28, 0.45, 150.0, 1000.0);
    EXPECT_NEAR(first, 220.0, 3.0);
    EXPECT_NEAR(second, 261.63, 3.0);
}

}  // namespace
}  // namespace epoch

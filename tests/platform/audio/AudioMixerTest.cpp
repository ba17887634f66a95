/*
 * Drives the mixer with pure tones and checks both its state (playing, position, clock) and the
 * sound it puts out. Time moves only when a test calls Advance, Render or RenderStereo, so the
 * results do not depend on the machine's speed. Sound is read either from a rendered buffer or
 * from a capture vector that Advance fills, and is then measured with SignalAnalysis. The
 * parameterised suites run one script over a table of cases; the later tests run two or three
 * mixers side by side and compare them exactly.
 */
#include "platform/audio/AudioMixer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <span>
#include <vector>

#include "platform/base/Log.h"
#include "tests/platform/audio/SignalAnalysis.h"

namespace epoch {
namespace {

// Mixers made without a rate are expected to run at this one: RenderSeconds and the capture
// windows turn seconds into samples with it.
constexpr int kRate = 44100;
constexpr double kFrame = 1.0 / 60.0;
// The RMS of a full-scale sine over whole cycles, about 0.707; the loudness checks are relative to
// it.
const double kSineRms = 1.0 / std::sqrt(2.0);

std::shared_ptr<const AudioClip> ToneClip(double frequency, double seconds, int rate = kRate) {
    return std::make_shared<const AudioClip>("tone", rate, SignalAnalysis::Sine(frequency, seconds, rate));
}

// Gives each test a mixer whose errors land in a sink. The sink is attached in the constructor
// body, after the mixer has been built.
class AudioMixerTest : public ::testing::Test {
protected:
    AudioMixerTest() { log.SetSink(&sink); }

    // Leaves the voice stopped, so a test can still set loop, volume or position before it calls
    // Play.
    VoiceHandle Voice(std::shared_ptr<const AudioClip> clip, float pitch = 1.0f) {
        VoiceHandle voice = mixer.CreateVoice();
        mixer.SetClip(voice, std::move(clip));
        mixer.SetPitch(voice, pitch);
        return voice;
    }

    // Runs the headless game loop frame by frame for up to `seconds`; returns
    // the time at the end of the first frame that found the voice stopped, or
    // infinity when it played throughout.
    double StopTime(VoiceHandle voice, double seconds) {
        // Rounded, since the quotient may fall just below a whole number: 1.5 s must give 90
        // frames, not 89.
        const long frames = std::lround(seconds / kFrame);
        for (long frame = 1; frame <= frames; ++frame) {
            mixer.Advance(kFrame);
            if (!mixer.IsPlaying(voice)) return frame * kFrame;
        }
        return std::numeric_limits<double>::infinity();
    }

    std::vector<float> RenderSeconds(double seconds) {
        // Render moves the voices and the clock on as Advance does, so this also uses up `seconds`
        // of play time.
        std::vector<float> out(static_cast<std::size_t>(seconds * kRate));
        mixer.Render(out.data(), out.size());
        return out;
    }

    // Declaration order matters: the mixer is built from the log and is destroyed before the log
    // and the sink.
    CapturingLogSink sink;
    Log log;
    AudioMixer mixer{log};
};

struct DurationCase {
    float pitch;
    double seconds;
};

class AudioMixerDurationTest : public AudioMixerTest, public ::testing::WithParamInterface<DurationCase> {};

TEST_P(AudioMixerDurationTest, PlaysForTheClipDurationOverThePitch) {
    VoiceHandle voice = Voice(ToneClip(440, 1.0), GetParam().pitch);
    mixer.Play(voice);

    EXPECT_TRUE(mixer.IsPlaying(voice));
    // Half a frame of tolerance pins the very frame: a 1 s clip must be found stopped at frame 60.
    // The extra 0.5 s lets a late stop show up as a late time.
    EXPECT_NEAR(StopTime(voice, GetParam().seconds + 0.5), GetParam().seconds, kFrame / 2);
    EXPECT_FALSE(mixer.IsPlaying(voice));
    EXPECT_EQ(mixer.PlayPosition(voice), 0.0);  // rewound, ready to play again
}

INSTANTIATE_TEST_SUITE_P(Pitches, AudioMixerDurationTest,
                         ::testing::Values(DurationCase{1.0f, 1.0}, DurationCase{2.0f, 0.5},
                                           DurationCase{0.5f, 2.0}));

TEST_F(AudioMixerTest, StopSilencesAtOnceAndRewinds) {
    VoiceHandle voice = Voice(ToneClip(440, 1.0));
    mixer.Play(voice);
    mixer.Advance(0.3);
    // 0.3 s is 13230 samples; the tolerance is about four of them.
    EXPECT_NEAR(mixer.PlayPosition(voice), 0.3, 1e-4);

    mixer.Stop(voice);

    EXPECT_FALSE(mixer.IsPlaying(voice));
    EXPECT_EQ(mixer.PlayPosition(voice), 0.0);
    EXPECT_EQ(SignalAnalysis::Peak(RenderSeconds(0.1)), 0.0);
}

TEST_F(AudioMixerTest, LoopingPlaysForever) {
    // 0.5 s of 441 Hz is 220.5 cycles, so the wave meets the loop's seam at zero and does not jump
    // there.
    VoiceHandle voice = Voice(ToneClip(441, 0.5), 1.5f);
    mixer.SetLoop(voice, true);
    mixer.Play(voice);

    // Ten seconds at pitch 1.5 go through 15 s of clip, which is 30 rounds.
    EXPECT_EQ(StopTime(voice, 10.0), std::numeric_limits<double>::infinity());
    EXPECT_GE(mixer.PlayPosition(voice), 0.0);
    // The position is within the clip, not the total time played, so it stays below the clip's 0.5
    // s.
    EXPECT_LT(mixer.PlayPosition(voice), 0.5);
    EXPECT_NEAR(SignalAnalysis::Rms(RenderSeconds(0.2), kRate, 0.0, 0.2), kSineRms, 0.01);

    mixer.SetLoop(voice, false);  // a loop switched off ends at the end of the clip
    // At most the whole clip is left, which lasts 0.5 / 1.5 = 0.33 s at this pitch; the added
    // frame is there because StopTime reports the end of a frame.
    EXPECT_LE(StopTime(voice, 1.0), 0.5 / 1.5 + kFrame);
}

TEST_F(AudioMixerTest, DelayedPlayCountsAsPlayingButSoundsAfterTheDelay) {
    std::vector<float> capture;
    mixer.SetCapture(&capture);
    VoiceHandle voice = Voice(ToneClip(440, 1.0));

    mixer.PlayDelayed(voice, 0.5);

    EXPECT_TRUE(mixer.IsPlaying(voice));
    EXPECT_EQ(mixer.PlayPosition(voice), 0.0);
    // The delay runs on the same clock as the clip: 0.5 s of waiting plus 1 s of tone.
    EXPECT_NEAR(StopTime(voice, 2.0), 1.5, kFrame / 2);  // delay plus clip
    // StopTime left the clock near 1.5 s; this fills the capture up to 2 s for the last window.
    mixer.Advance(0.5);
    EXPECT_EQ(SignalAnalysis::Rms(capture, kRate, 0.0, 0.5), 0.0);
    EXPECT_NEAR(SignalAnalysis::Rms(capture, kRate, 0.5, 1.5), kSineRms, 0.01);
    EXPECT_EQ(SignalAnalysis::Rms(capture, kRate, 1.5, 2.0), 0.0);
}

TEST_F(AudioMixerTest, PlayingAgainRestartsFromTheStartWithTheNewPitch) {
    VoiceHandle voice = Voice(ToneClip(440, 1.0));
    mixer.Play(voice);
    mixer.Advance(0.6);

    mixer.SetPitch(voice, 2.0f);
    mixer.Play(voice);

    EXPECT_EQ(mixer.PlayPosition(voice), 0.0);
    // Carrying on from 0.6 s at pitch 2 would end after 0.2 s; a restart lasts 0.5 s.
    mixer.Advance(0.45);
    EXPECT_TRUE(mixer.IsPlaying(voice));
    // Now 0.55 s after the restart, past the 0.5 s that the clip lasts at pitch 2.
    mixer.Advance(0.1);
    EXPECT_FALSE(mixer.IsPlaying(voice));
}

TEST_F(AudioMixerTest, PlayDelayedWhilePlayingRestartsAfterTheDelay) {
    std::vector<float> capture;
    mixer.SetCapture(&capture);
    VoiceHandle voice = Voice(ToneClip(440, 1.0));
    mixer.Play(voice);
    mixer.Advance(0.5);

    // The sound already playing is cut at once rather than left to run through the delay, so the
    // capture is silent from 0.5 to 0.75 s.
    mixer.PlayDelayed(voice, 0.25);
    // Takes the clock to 2 s, past the end of the restarted clip at 0.75 + 1 = 1.75 s.
    mixer.Advance(1.5);

    EXPECT_EQ(SignalAnalysis::Rms(capture, kRate, 0.5, 0.75), 0.0);
    EXPECT_NEAR(SignalAnalysis::Rms(capture, kRate, 0.75, 1.75), kSineRms, 0.01);
    EXPECT_FALSE(mixer.IsPlaying(voice));
}

struct VolumeCase {
    float master;
    float voice;
    double scale;
};

class AudioMixerVolumeTest : public AudioMixerTest, public ::testing::WithParamInterface<VolumeCase> {};

TEST_P(AudioMixerVolumeTest, VolumesScaleTheOutput) {
    VoiceHandle voice = Voice(ToneClip(440, 1.0));
    mixer.SetVolume(voice, GetParam().voice);
    mixer.SetMasterVolume(GetParam().master);
    mixer.Play(voice);

    EXPECT_NEAR(SignalAnalysis::Rms(RenderSeconds(0.5), kRate, 0.0, 0.5), kSineRms * GetParam().scale, 0.005);
    EXPECT_TRUE(mixer.IsPlaying(voice));  // silence does not stop the clock
}

INSTANTIATE_TEST_SUITE_P(Levels, AudioMixerVolumeTest,
                         ::testing::Values(VolumeCase{1.0f, 1.0f, 1.0}, VolumeCase{0.5f, 1.0f, 0.5},
                                           VolumeCase{1.0f, 0.25f, 0.25}, VolumeCase{0.5f, 0.5f, 0.25},
                                           VolumeCase{0.0f, 1.0f, 0.0}, VolumeCase{3.0f, 1.0f, 1.0},
                                           VolumeCase{-1.0f, 1.0f, 0.0}, VolumeCase{1.0f, 7.0f, 1.0}));

TEST_F(AudioMixerTest, LoudVoicesAddUpAndTheMixIsClamped) {
    for (int i = 0; i < 3; ++i) mixer.Play(Voice(ToneClip(440, 1.0)));

    std::vector<float> out = RenderSeconds(0.1);

    // The sum reaches 3 but the output stops at exactly full scale.
    EXPECT_FLOAT_EQ(static_cast<float>(SignalAnalysis::Peak(out)), 1.0f);
    // Three times a sine, cut at 1, is clipped wherever the sine is beyond a third, about 78% of
    // the time, which gives an RMS of about 0.93. One unclipped tone would give 0.71.
    EXPECT_GT(SignalAnalysis::Rms(out, kRate, 0.0, 0.1), 0.9);  // three in phase: mostly clipped
}

TEST_F(AudioMixerTest, HandleIsInvalidAfterRelease) {
    // A default-made handle names no voice.
    EXPECT_FALSE(mixer.IsValid(VoiceHandle{}));
    VoiceHandle old = Voice(ToneClip(440, 1.0));
    mixer.Play(old);
    ASSERT_TRUE(mixer.IsValid(old));

    mixer.Release(old);

    EXPECT_FALSE(mixer.IsValid(old));
    EXPECT_FALSE(mixer.IsPlaying(old));
    // Release also stops the voice, so it needs no Stop first.
    EXPECT_EQ(mixer.ActiveVoiceCount(), 0);
    EXPECT_EQ(SignalAnalysis::Peak(RenderSeconds(0.05)), 0.0);

    // The slot comes back under a new generation; the old handle cannot reach it.
    VoiceHandle reused = mixer.CreateVoice();
    EXPECT_EQ(reused.index, old.index);
    EXPECT_NE(reused, old);
    // A volume of 0 would show if the old handle still reached the slot, because a new voice
    // starts at 1.
    mixer.SetVolume(old, 0.0f);
    EXPECT_EQ(mixer.Volume(reused), 1.0f);
    // Nothing of the former owner is left: the reused voice has no clip.
    EXPECT_EQ(mixer.Clip(reused), nullptr);
    EXPECT_TRUE(sink.ContainsError("[AudioMixer] SetVolume on an invalid voice handle"));
}

TEST_F(AudioMixerTest, PoolHandsOutItsVoicesAndRefusesMore) {
    // The third argument is the size of the pool, kept small so that it can be used up.
    AudioMixer small(log, kRate, 3);
    std::vector<VoiceHandle> voices;
    for (int i = 0; i < 3; ++i) voices.push_back(small.CreateVoice());
    for (VoiceHandle voice : voices) EXPECT_TRUE(small.IsValid(voice));

    // A full pool does not grow or take a voice away from its owner; it returns an invalid handle
    // and logs an error.
    EXPECT_FALSE(small.IsValid(small.CreateVoice()));
    EXPECT_TRUE(sink.ContainsError("[AudioMixer] all 3 voices are in use"));

    small.Release(voices[1]);
    EXPECT_TRUE(small.IsValid(small.CreateVoice()));
}

// The heard frequency is the clip's frequency times the pitch. The clip's own rate must cancel
// out: 440 Hz stored at 22050 samples a second is still heard as 440 Hz at pitch 1.
struct ResampleCase {
    double clipFrequency;
    int clipRate;
    float pitch;
    double heard;
};

class AudioMixerResampleTest : public AudioMixerTest, public ::testing::WithParamInterface<ResampleCase> {};

TEST_P(AudioMixerResampleTest, PitchAndClipRateSetTheHeardFrequency) {
    const ResampleCase& c = GetParam();
    // The clip lasts 2 s, so even at pitch 2 it outlasts the 0.3 s rendered below.
    mixer.Play(Voice(ToneClip(c.clipFrequency, 2.0, c.clipRate), c.pitch));

    std::vector<float> out = RenderSeconds(0.3);

    EXPECT_NEAR(SignalAnalysis::DominantFrequency(out, kRate, 0.05, 0.25), c.heard, 1.0);
    // Interpolated, not merely picked: within a few thousandths of the ideal tone
    // (taking the nearest sample would stray by a few hundredths).
    std::vector<float> ideal = SignalAnalysis::Sine(c.heard, 0.3, kRate);
    // Compared sample by sample, so a shift in time fails as well: the first output sample has to
    // be the clip's first.
    double worst = 0.0;
    for (std::size_t i = 0; i < out.size(); ++i) worst = std::max(worst, std::abs(double{out[i]} - ideal[i]));
    EXPECT_LT(worst, 0.005);
}

INSTANTIATE_TEST_SUITE_P(Rates, AudioMixerResampleTest,
                         ::testing::Values(ResampleCase{440, kRate, 1.5f, 660},
                                           ResampleCase{440, kRate, 0.5f, 220},
                                           ResampleCase{440, 22050, 1.0f, 440},
                                           ResampleCase{440, 22050, 2.0f, 880},
                                           ResampleCase{1000, 48000, 1.0f, 1000}));

TEST_F(AudioMixerTest, PitchOutOfRangeIsClampedAndLoggedOnce) {
    VoiceHandle voice = Voice(ToneClip(440, 1.0));

    mixer.SetPitch(voice, 0.0f);
    // The second bad value is clamped like the first but adds no second error, so a game that sets
    // it again and again does not fill the log.
    mixer.SetPitch(voice, -3.0f);

    EXPECT_EQ(mixer.Pitch(voice), AudioMixer::kMinPitch);
    EXPECT_EQ(sink.CountErrors(), 1u);
    mixer.Play(voice);
    mixer.Advance(0.5);
    EXPECT_TRUE(mixer.IsPlaying(voice));  // crawling, not stuck or reversed
    EXPECT_GT(mixer.PlayPosition(voice), 0.0);
}

TEST_F(AudioMixerTest, SetPlayPositionSeeksWithinTheClip) {
    VoiceHandle voice = Voice(ToneClip(440, 1.0));
    // Play on a stopped voice starts from the position set here; only Play on a voice that is
    // already playing goes back to the start. From 0.75 s, 0.25 s remains.
    mixer.SetPlayPosition(voice, 0.75);
    mixer.Play(voice);

    EXPECT_NEAR(StopTime(voice, 1.0), 0.25, kFrame);

    // Beyond the end, the position is held at the clip's length.
    mixer.SetPlayPosition(voice, 5.0);
    EXPECT_DOUBLE_EQ(mixer.PlayPosition(voice), 1.0);
}

TEST_F(AudioMixerTest, ChangingTheClipStopsAndRewinds) {
    VoiceHandle voice = Voice(ToneClip(440, 1.0));
    mixer.Play(voice);
    mixer.Advance(0.2);

    // The old position would mean nothing in another clip, so the voice has to be played again by
    // the caller.
    mixer.SetClip(voice, ToneClip(880, 1.0));

    EXPECT_FALSE(mixer.IsPlaying(voice));
    EXPECT_EQ(mixer.PlayPosition(voice), 0.0);
}

TEST_F(AudioMixerTest, MisuseIsLoggedAndIgnored) {
    VoiceHandle silent = mixer.CreateVoice();
    mixer.Play(silent);
    EXPECT_FALSE(mixer.IsPlaying(silent));
    EXPECT_TRUE(sink.ContainsError("has no clip to play"));

    VoiceHandle empty = Voice(std::make_shared<const AudioClip>("empty", kRate, std::vector<float>{}));
    // A clip without samples has no length to wrap round, so looping must not keep the voice
    // playing.
    mixer.SetLoop(empty, true);
    mixer.Play(empty);
    EXPECT_FALSE(mixer.IsPlaying(empty));  // nothing to loop over

    mixer.Advance(-1.0);
    // NaN compares false with everything, so a check for negative steps alone would let it through
    // to the clock.
    mixer.Advance(std::nan(""));
    EXPECT_EQ(mixer.ClockFrames(), 0u);
    EXPECT_TRUE(sink.ContainsError("[AudioMixer] Advance by -1"));
}

TEST_F(AudioMixerTest, AdvanceCarriesFractionsOfAFrame) {
    std::vector<float> capture;
    mixer.SetCapture(&capture);

    // Steps that are not whole frames, or not exact in binary (1/49 s is 899.99... frames),
    // still add up to exactly one second of samples per second of steps.
    for (int framesPerSecond : {60, 49, 144}) {
        for (int i = 0; i < framesPerSecond; ++i) mixer.Advance(1.0 / framesPerSecond);
    }
    // Three rates, each stepped for one second; the capture and the clock must agree on the total.
    EXPECT_EQ(capture.size(), 3u * 44100u);
    EXPECT_DOUBLE_EQ(mixer.ClockSeconds(), 3.0);

    // Two steps of 0.4 make 0.8 of a frame, so the clock stands still; the third makes 1.2, which
    // gives one frame and carries 0.2.
    mixer.Advance(0.4 / kRate);
    mixer.Advance(0.4 / kRate);
    EXPECT_EQ(mixer.ClockFrames(), 3u * 44100u);
    mixer.Advance(0.4 / kRate);
    EXPECT_EQ(mixer.ClockFrames(), 3u * 44100u + 1u);
}

// The same script driven headless (Advance with a capture) and by a device
// (Render in blocks of another size) must sound and end up the same.
TEST_F(AudioMixerTest, AdvanceAndRenderAreOneClock) {
    AudioMixer device(log);
    // Returns the one-shot voice, whose end the test compares: it starts at 0.1 s and lasts 0.2 /
    // 0.8 = 0.25 s. The music loops throughout.
    auto script = [](AudioMixer& m) {
        VoiceHandle music = m.CreateVoice();
        m.SetClip(music, ToneClip(300, 0.3));
        m.SetLoop(music, true);
        m.SetPitch(music, 1.3f);
        m.SetVolume(music, 0.5f);
        m.Play(music);
        VoiceHandle shot = m.CreateVoice();
        m.SetClip(shot, ToneClip(700, 0.2));
        m.SetPitch(shot, 0.8f);
        m.PlayDelayed(shot, 0.1);
        m.SetMasterVolume(0.8f);
        return shot;
    };
    VoiceHandle headlessShot = script(mixer);
    VoiceHandle deviceShot = script(device);

    std::vector<float> capture;
    mixer.SetCapture(&capture);
    for (int i = 0; i < 60; ++i) mixer.Advance(kFrame);
    // One second, the same as the 60 frames above. It is pulled in blocks of 512, with 68 samples
    // in the last one.
    std::vector<float> pulled(44100);
    for (std::size_t at = 0; at < pulled.size(); at += 512)
        device.Render(pulled.data() + at, std::min<std::size_t>(512, pulled.size() - at));

    // Exact equality of floats: where a block begins or ends must not change a single sample.
    EXPECT_EQ(capture, pulled);
    EXPECT_EQ(mixer.ClockFrames(), device.ClockFrames());
    EXPECT_EQ(mixer.IsPlaying(headlessShot), device.IsPlaying(deviceShot));
    EXPECT_GT(SignalAnalysis::Rms(capture, kRate, 0.15, 0.3), 0.45);  // both voices sounded
}

// Headless, a voice nobody pulls samples from skips its per-frame loop when the sums
// are exact; either way it must land on the very position a device's loop reaches.
// A silent clip (a run nobody hears keeps only each clip's length) moves the same
// way even when pulled, and adds nothing to the output.
struct SkipCase {
    float pitch;
    bool loop;
    int clipRate;
    double seek;  // seconds; 0 keeps the position on the exact grid
    double delay;
};

class AudioMixerSkipTest : public AudioMixerTest, public ::testing::WithParamInterface<SkipCase> {};

TEST_P(AudioMixerSkipTest, HeadlessVoicesLandExactlyWhereTheDeviceLoopDoes) {
    const SkipCase c = GetParam();
    // Three mixers run the same voice: the fixture's is only advanced, this one is pulled, and the
    // third is pulled with a silent clip.
    AudioMixer device(log);
    AudioMixer silentDevice(log);
    const auto tone = ToneClip(440, 0.25, c.clipRate);
    const auto silent =
        std::make_shared<const AudioClip>(AudioClip::Silent("tone", c.clipRate, tone->SampleCount()));
    // SetClip has to come before SetPlayPosition, since changing the clip rewinds the voice and
    // would lose the seek.
    auto start = [&](AudioMixer& m, std::shared_ptr<const AudioClip> clip) {
        VoiceHandle voice = m.CreateVoice();
        m.SetClip(voice, std::move(clip));
        m.SetLoop(voice, c.loop);
        m.SetPitch(voice, c.pitch);
        m.SetPlayPosition(voice, c.seek);
        if (c.delay > 0)
            m.PlayDelayed(voice, c.delay);
        else
            m.Play(voice);
        return voice;
    };
    const VoiceHandle headless = start(mixer, tone);
    const VoiceHandle pulled = start(device, tone);
    const VoiceHandle pulledSilent = start(silentDevice, silent);
    EXPECT_TRUE(silent->Samples().empty());
    // Big enough for the longest step below, 0.05 s or 2205 frames.
    std::vector<float> block(4096);
    // Filled with ones so that Render has to write the silence; samples left untouched would show
    // as a peak.
    std::vector<float> silentBlock(4096, 1.0f);
    for (int frame = 0; frame < 90; ++frame) {
        // Steps of two sizes, so that loop ends and delays do not always fall at the same place
        // within a step.
        mixer.Advance(frame % 7 == 0 ? 0.05 : kFrame);
        // The devices pull just as many frames as the headless clock moved, so all three stand at
        // the same time for the comparisons.
        const auto frames = static_cast<std::size_t>(mixer.ClockFrames() - device.ClockFrames());
        device.Render(block.data(), frames);
        silentDevice.Render(silentBlock.data(), frames);
        ASSERT_EQ(mixer.PlayPosition(headless), device.PlayPosition(pulled)) << "frame " << frame;
        ASSERT_EQ(mixer.IsPlaying(headless), device.IsPlaying(pulled)) << "frame " << frame;
        ASSERT_EQ(silentDevice.PlayPosition(pulledSilent), device.PlayPosition(pulled)) << "frame " << frame;
        ASSERT_EQ(silentDevice.IsPlaying(pulledSilent), device.IsPlaying(pulled)) << "frame " << frame;
        ASSERT_EQ(SignalAnalysis::Peak(std::span<const float>(silentBlock.data(), frames)), 0.0);
    }
    // The steps add up to about 1.9 s, well past the end of the longest single play, about 0.5 s
    // including its delay.
    if (!c.loop) {
        EXPECT_FALSE(mixer.IsPlaying(headless));
    }
}

// The step through the clip is the pitch times the clip rate over the mixer rate. At 22050 that
// ratio is a half, which binary holds exactly; 32000 / 44100 it cannot hold.
INSTANTIATE_TEST_SUITE_P(
    Voices, AudioMixerSkipTest,
    ::testing::Values(SkipCase{1.0f, false, kRate, 0, 0}, SkipCase{1.3f, true, kRate, 0, 0},
                      SkipCase{0.37f, true, kRate, 0, 0.1}, SkipCase{2.5f, false, kRate, 0, 0},
                      SkipCase{100.0f, true, kRate, 0, 0}, SkipCase{0.01f, true, kRate, 0, 0},
                      SkipCase{1.1f, true, 22050, 0, 0},       // rate halves: still exact
                      SkipCase{1.1f, true, 32000, 0, 0},       // inexact step: the loop
                      SkipCase{1.0f, true, kRate, 0.0123, 0},  // position off the grid
                      SkipCase{0.8f, false, kRate, 0.0123, 0.2}));

TEST_F(AudioMixerTest, RenderStereoCopiesTheMixToBothChannels) {
    // A second mixer with the same voice gives the plain mono mix to compare with.
    AudioMixer mono(log);
    mixer.Play(Voice(ToneClip(440, 1.0)));
    VoiceHandle voice = mono.CreateVoice();
    mono.SetClip(voice, ToneClip(440, 1.0));
    mono.Play(voice);
    std::vector<float> capture;
    mixer.SetCapture(&capture);

    std::vector<float> stereo(2 * 1000, 0.7f);  // a device buffer holds leftovers, not zeros
    mixer.RenderStereo(stereo.data(), 1000);
    std::vector<float> expected(1000);
    mono.Render(expected.data(), expected.size());

    for (std::size_t i = 0; i < expected.size(); ++i) {
        ASSERT_EQ(stereo[2 * i], expected[i]) << i;
        ASSERT_EQ(stereo[2 * i + 1], expected[i]) << i;
    }
    // The capture takes the mix once, 1000 samples, not the 2000 interleaved ones.
    EXPECT_EQ(capture, expected);
}

}  // namespace
}  // namespace epoch

/*
 * Counts heap allocations around 300 frames of setting clips, playing, advancing and rendering,
 * and expects none, so that the mixer's steady work never waits on the heap.
 */
#include "testing/AllocationCounter.h"
#include "platform/audio/AudioMixer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>
#include <vector>

#include "platform/base/Log.h"
#include "tests/platform/audio/SignalAnalysis.h"


namespace epoch {
namespace {

TEST(AudioMixerAllocationTest, PlayingAndMixingDoNotAllocate) {
    Log log;
    AudioMixer mixer(log);
    auto shot = std::make_shared<const AudioClip>("shot", 44100, SignalAnalysis::Sine(880, 0.1, 44100));
    auto music = std::make_shared<const AudioClip>("music", 22050, SignalAnalysis::Sine(220, 0.5, 22050));
    // Clips, voices and the device buffer are made before the first count, because making them
    // does allocate.
    std::vector<VoiceHandle> voices;
    for (int i = 0; i < 8; ++i) voices.push_back(mixer.CreateVoice());
    std::vector<float> device(2 * 512);

    const std::size_t before = AllocationCounter::Count();
    mixer.SetClip(voices[0], music);
    mixer.SetLoop(voices[0], true);
    mixer.Play(voices[0]);
    for (int frame = 0; frame < 300; ++frame) {
        // Voice 0 keeps the looping music; voices 1 to 7 take turns. Seven is odd, so a voice's
        // turns alternate between Play and PlayDelayed.
        VoiceHandle voice = voices[1 + frame % 7];
        mixer.SetClip(voice, shot);
        mixer.SetPitch(voice, 1.0f + 0.01f * static_cast<float>(frame % 30));
        if (frame % 2 == 0) {
            mixer.Play(voice);
        } else {
            mixer.PlayDelayed(voice, 0.05);
        }
        mixer.Advance(1.0 / 60.0);
        mixer.RenderStereo(device.data(), 512);
        mixer.IsPlaying(voice);
    }
    // Read before the expectations, which may allocate themselves.
    const std::size_t after = AllocationCounter::Count();

    EXPECT_EQ(after, before);
    EXPECT_TRUE(mixer.IsPlaying(voices[0]));
}

}  // namespace
}  // namespace epoch

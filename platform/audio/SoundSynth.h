#pragma once

#include <cstddef>

#include "platform/audio/AudioClip.h"
#include "platform/audio/SynthPatch.h"
#include "platform/base/Log.h"

namespace epoch {

// Turns a SynthPatch into an AudioClip. Every layer is an oscillator (or seeded
// white noise) with an exponential pitch sweep, optional vibrato, an optional
// one-pole low-pass and its envelope, mixed at its start time. Rendering is
// deterministic: the same patch and rate give the same samples on every run.
class SoundSynth {
public:
    // Clips longer than this are cut, so that a typo in a patch cannot ask for
    // minutes of audio.
    static constexpr float kMaxLength = 60.0f;
    // Raised with every change that alters a rendered sample: clips cached by an
    // older version are then synthesised again.
    static constexpr int kVersion = 1;

    explicit SoundSynth(Log& logTo) : log(logTo) {}

    // A non-positive rate is logged and replaced by the default 44100.
    AudioClip Render(const SynthPatch& patch, int sampleRate = AudioClip::kDefaultSampleRate) const;
    // The clip Render would give, at the same length and rate and with the same log
    // lines, but silent: for runs that nobody hears, where only lengths matter.
    AudioClip RenderSilent(const SynthPatch& patch, int sampleRate = AudioClip::kDefaultSampleRate) const;

    // The rate Render uses for `sampleRate` and the length of its clip in frames,
    // with the same log lines.
    int CheckedRate(const SynthPatch& patch, int sampleRate) const;
    std::size_t FrameCount(const SynthPatch& patch, int sampleRate) const;

private:
    Log& log;
};

}  // namespace epoch

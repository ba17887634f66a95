/*
 * Builds clips whose rate is positive and whose length is kept apart from the samples.
 */
#include "platform/audio/AudioClip.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace epoch {

AudioClip::AudioClip(std::string clipName, int rate, std::vector<float> clipSamples)
    : name(std::move(clipName)),
      sampleRate(rate > 0 ? rate : kDefaultSampleRate),
      samples(std::move(clipSamples)),
      frameCount(samples.size()) {
    // NaN is tested first because std::clamp would let it through.
    for (float& sample : samples) sample = std::isnan(sample) ? 0.0f : std::clamp(sample, -1.0f, 1.0f);
}

AudioClip AudioClip::Silent(std::string clipName, int rate, std::size_t frames) {
    AudioClip clip;
    clip.name = std::move(clipName);
    clip.sampleRate = rate > 0 ? rate : kDefaultSampleRate;
    // With samples left empty, a non-zero length makes IsSilent true.
    clip.frameCount = frames;
    return clip;
}

}  // namespace epoch

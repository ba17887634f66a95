#include "platform/audio/AudioClip.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace epoch {

AudioClip::AudioClip(std::string clipName, int rate, std::vector<float> clipSamples)
    : name(std::move(clipName)),
      sampleRate(rate > 0 ? rate : kDefaultSampleRate),
      samples(std::move(clipSamples)) {
    // NaN fails both comparisons and becomes 0; written without calls so that the
    // loop vectorises (clips of several seconds are made at every start).
    for (float& sample : samples)
        sample = sample >= -1.0f ? (sample <= 1.0f ? sample : 1.0f) : (sample < -1.0f ? -1.0f : 0.0f);
}

}  // namespace epoch

#include "platform/audio/AudioClip.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace epoch {

AudioClip::AudioClip(std::string clipName, int rate, std::vector<float> clipSamples)
    : name(std::move(clipName)),
      sampleRate(rate > 0 ? rate : kDefaultSampleRate),
      samples(std::move(clipSamples)) {
    for (float& sample : samples) sample = std::isnan(sample) ? 0.0f : std::clamp(sample, -1.0f, 1.0f);
}

AudioClip AudioClip::Silent(std::string clipName, int rate, std::size_t frames) {
    AudioClip clip;
    clip.name = std::move(clipName);
    clip.sampleRate = rate > 0 ? rate : kDefaultSampleRate;
    clip.samples.resize(frames, 0.0f);  // silence is in range: nothing to clamp
    return clip;
}

}  // namespace epoch

#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace epoch {

// A named, immutable piece of mono sound: float samples in [-1, 1] at a fixed
// sample rate. Voices share one clip read-only through
// std::shared_ptr<const AudioClip>, so a sound used by many sources exists once.
class AudioClip {
public:
    static constexpr int kDefaultSampleRate = 44100;

    AudioClip() = default;
    // Samples outside [-1, 1] are clamped, and a non-positive rate falls back to
    // the default, so every clip keeps the invariants the mixer relies on.
    AudioClip(std::string name, int sampleRate, std::vector<float> samples);
    // `frames` samples of silence, for runs nobody hears: only the length is kept
    // (Samples() is empty), since a mixer with no output only moves positions
    // through it; a long sound set would otherwise hold megabytes of zeros.
    static AudioClip Silent(std::string name, int sampleRate, std::size_t frames);

    const std::string& Name() const { return name; }
    int SampleRate() const { return sampleRate; }
    // Empty for a silent clip, whose SampleCount() is its length all the same.
    const std::vector<float>& Samples() const { return samples; }
    std::size_t SampleCount() const { return frameCount; }
    bool IsSilent() const { return samples.size() != frameCount; }
    // Length in seconds at the clip's own rate (playback at pitch p lasts Duration() / p).
    double Duration() const { return static_cast<double>(frameCount) / sampleRate; }

private:
    std::string name;
    int sampleRate = kDefaultSampleRate;
    std::vector<float> samples;
    std::size_t frameCount = 0;
};

}  // namespace epoch

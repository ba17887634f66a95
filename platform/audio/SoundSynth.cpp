#include "platform/audio/SoundSynth.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <string>
#include <vector>

namespace epoch {

namespace {

constexpr double kTwoPi = 2.0 * std::numbers::pi;

// A small xorshift generator: fast, and its stream depends only on the seed,
// unlike the standard distributions whose output may differ between libraries.
std::uint32_t NextNoise(std::uint32_t& state) {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return state;
}

// Mixes the seed with the layer index so that two noise layers of one patch differ.
std::uint32_t LayerSeed(std::uint32_t seed, std::size_t layer) {
    std::uint32_t state = seed * 0x9E3779B9u + static_cast<std::uint32_t>(layer) * 0x85EBCA6Bu + 0x6A09E667u;
    state ^= state >> 16;
    return state != 0 ? state : 0x6A09E667u;  // xorshift never leaves 0
}

// Oscillator value at a phase in [0, 1).
float Oscillator(SynthPatch::Waveform waveform, double phase) {
    switch (waveform) {
        case SynthPatch::Waveform::Sine:
            return static_cast<float>(std::sin(kTwoPi * phase));
        case SynthPatch::Waveform::Square:
            return phase < 0.5 ? 1.0f : -1.0f;
        case SynthPatch::Waveform::Triangle:
            // Starts at 0 and rises, like the sine, so layers begin without a jump.
            return static_cast<float>(phase < 0.25   ? 4.0 * phase
                                      : phase < 0.75 ? 2.0 - 4.0 * phase
                                                     : 4.0 * phase - 4.0);
        case SynthPatch::Waveform::Saw:
            return static_cast<float>(phase < 0.5 ? 2.0 * phase : 2.0 * phase - 2.0);
        case SynthPatch::Waveform::Noise:
            break;
    }
    return 0.0f;
}

// Level before the release: attack ramp, decay ramp, then the sustain level.
double AttackDecayLevel(const SynthPatch::Envelope& envelope, double time) {
    if (time < envelope.attack) return time / envelope.attack;
    double sinceAttack = time - envelope.attack;
    if (sinceAttack < envelope.decay) return 1.0 - (1.0 - envelope.sustain) * sinceAttack / envelope.decay;
    return envelope.sustain;
}

// The release starts from whatever level the envelope had reached, so a layer
// shorter than its attack and decay still fades out without a jump.
double EnvelopeLevel(const SynthPatch::Envelope& envelope, double duration, double time) {
    double release = std::min<double>(envelope.release, duration);
    double noteOff = duration - release;
    if (time < noteOff || release <= 0.0) return AttackDecayLevel(envelope, time);
    double remaining = 1.0 - (time - noteOff) / release;
    return AttackDecayLevel(envelope, noteOff) * std::max(0.0, remaining);
}

void RenderLayer(const SynthPatch::Layer& layer, std::uint32_t noiseSeed, int sampleRate,
                 std::vector<float>& mix) {
    const auto first = static_cast<std::size_t>(std::lround(std::max(0.0f, layer.startTime) * sampleRate));
    if (first >= mix.size() || !(layer.duration > 0.0f)) return;
    const auto frames =
        std::min(static_cast<std::size_t>(std::lround(layer.duration * sampleRate)), mix.size() - first);

    const double startFrequency = std::max(layer.startFrequency, 1e-3f);
    const double sweep = std::log(std::max(layer.endFrequency, 1e-3f) / startFrequency);  // ln(end / start)
    const bool vibrato = layer.vibrato.depth > 0.0f && layer.vibrato.rate > 0.0f;
    // One-pole low-pass y += a (x - y), with a chosen so that the cutoff sits at lowPassHz.
    const bool lowPass = layer.lowPassHz > 0.0f;
    const double alpha = lowPass ? 1.0 - std::exp(-kTwoPi * layer.lowPassHz / sampleRate) : 1.0;

    std::uint32_t noise = noiseSeed;
    double phase = 0.0;
    double filtered = 0.0;
    for (std::size_t i = 0; i < frames; ++i) {
        const double time = static_cast<double>(i) / sampleRate;
        double value;
        if (layer.waveform == SynthPatch::Waveform::Noise) {
            value = static_cast<double>(NextNoise(noise)) / 2147483647.5 - 1.0;
        } else {
            value = Oscillator(layer.waveform, phase);
            // exp(0) is exactly 1: a layer without a sweep skips the call, same samples.
            double frequency =
                sweep != 0.0 ? startFrequency * std::exp(sweep * time / layer.duration) : startFrequency;
            if (vibrato)
                frequency *=
                    std::exp2(layer.vibrato.depth * std::sin(kTwoPi * layer.vibrato.rate * time) / 12.0);
            phase += frequency / sampleRate;
            phase -= std::floor(phase);
        }
        if (lowPass) {
            filtered += alpha * (value - filtered);
            value = filtered;
        }
        mix[first + i] +=
            static_cast<float>(value * EnvelopeLevel(layer.envelope, layer.duration, time) * layer.gain);
    }
}

}  // namespace

int SoundSynth::CheckedRate(const SynthPatch& patch, int sampleRate) const {
    if (sampleRate > 0) return sampleRate;
    log.Error("[SoundSynth] " + patch.name + ": sample rate " + std::to_string(sampleRate) +
              " is not positive; using " + std::to_string(AudioClip::kDefaultSampleRate));
    return AudioClip::kDefaultSampleRate;
}

std::size_t SoundSynth::FrameCount(const SynthPatch& patch, int sampleRate) const {
    float length = patch.length;
    if (!(length > 0.0f)) {
        length = 0.0f;
        for (const SynthPatch::Layer& layer : patch.layers)
            length = std::max(length, std::max(0.0f, layer.startTime) + std::max(0.0f, layer.duration));
    }
    if (length > kMaxLength) {
        log.Error("[SoundSynth] " + patch.name + ": length " + std::to_string(length) + " s is cut to " +
                  std::to_string(kMaxLength) + " s");
        length = kMaxLength;
    }
    return static_cast<std::size_t>(std::lround(length * sampleRate));
}

AudioClip SoundSynth::Render(const SynthPatch& patch, int sampleRate) const {
    sampleRate = CheckedRate(patch, sampleRate);
    std::vector<float> mix(FrameCount(patch, sampleRate), 0.0f);
    for (std::size_t i = 0; i < patch.layers.size(); ++i)
        RenderLayer(patch.layers[i], LayerSeed(patch.seed, i), sampleRate, mix);

    float scale = patch.gain;
    if (patch.normalize) {
        float peak = 0.0f;
        for (float sample : mix) peak = std::max(peak, std::abs(sample));
        if (peak > 0.0f) scale = patch.gain / peak;
    }
    for (float& sample : mix) sample *= scale;
    // The clip clamps to [-1, 1]: layers that add up too loud clip rather than wrap.
    return AudioClip(patch.name, sampleRate, std::move(mix));
}

AudioClip SoundSynth::RenderSilent(const SynthPatch& patch, int sampleRate) const {
    sampleRate = CheckedRate(patch, sampleRate);
    return AudioClip::Silent(patch.name, sampleRate, FrameCount(patch, sampleRate));
}

}  // namespace epoch

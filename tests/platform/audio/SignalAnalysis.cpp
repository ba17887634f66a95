/*
 * Measures loudness, peak, pitch and sign changes of a sampled signal, and makes the sine tones
 * the tests compare with. The timed measurements first cut the signal to a window and give 0 when
 * too little is left. Pitch is found by shaping a slice of the window with a Hann curve, taking
 * its power at a grid of frequencies, and narrowing the grid around the strongest. Nothing is kept
 * between calls.
 */
#include "tests/platform/audio/SignalAnalysis.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace epoch {

namespace {

// Clamped before the cast, because converting a negative or too large double to an unsigned
// integer is undefined. A window that is reversed or lies past the end comes back empty.
std::span<const float> Window(std::span<const float> samples, int sampleRate, double start, double end) {
    auto first =
        static_cast<std::size_t>(std::clamp(start * sampleRate, 0.0, static_cast<double>(samples.size())));
    auto last =
        static_cast<std::size_t>(std::clamp(end * sampleRate, 0.0, static_cast<double>(samples.size())));
    return last > first ? samples.subspan(first, last - first) : std::span<const float>{};
}

// Power of the windowed signal at one frequency (Goertzel, for any frequency).
double Power(const std::vector<double>& windowed, double frequency, int sampleRate) {
    // The frequency need not be a whole number of cycles per window, which lets Strongest scan in
    // steps as fine as it likes.
    const double coefficient = 2.0 * std::cos(2.0 * std::numbers::pi * frequency / sampleRate);
    double previous = 0.0;
    double beforePrevious = 0.0;
    for (double value : windowed) {
        double current = value + coefficient * previous - beforePrevious;
        beforePrevious = previous;
        previous = current;
    }
    // The squared magnitude comes straight from the last two states, with no complex numbers.
    return previous * previous + beforePrevious * beforePrevious - coefficient * previous * beforePrevious;
}

// At most `count` samples from the middle of the window.
std::span<const float> Centre(std::span<const float> window, std::size_t count) {
    // With 8820 samples and a count of 8192, 314 are skipped in front.
    return window.size() > count ? window.subspan((window.size() - count) / 2, count) : window;
}

// Fades both ends to zero so that a tone cut off mid-cycle does not spread over other frequencies.
// Needs at least two samples, as it divides by the size less one; DominantFrequency checks that
// first.
std::vector<double> Hann(std::span<const float> window) {
    std::vector<double> windowed(window.size());
    for (std::size_t i = 0; i < window.size(); ++i) {
        double phase = static_cast<double>(i) / static_cast<double>(window.size() - 1);
        windowed[i] = (0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * phase)) * window[i];
    }
    return windowed;
}

// The frequency of highest power among low, low + step, ... up to high.
double Strongest(const std::vector<double>& windowed, int sampleRate, double low, double high, double step) {
    double best = low;
    // Below any real power, so the first frequency is taken even in silence; on a tie the lower
    // one stays.
    double bestPower = -1.0;
    for (double frequency = low; frequency <= high; frequency += step) {
        double power = Power(windowed, frequency, sampleRate);
        if (power > bestPower) {
            bestPower = power;
            best = frequency;
        }
    }
    return best;
}

}  // namespace

double SignalAnalysis::Rms(std::span<const float> samples, int sampleRate, double start, double end) {
    std::span<const float> window = Window(samples, sampleRate, start, end);
    if (window.empty()) return 0.0;
    double sum = 0.0;
    for (float sample : window) sum += static_cast<double>(sample) * sample;
    return std::sqrt(sum / static_cast<double>(window.size()));
}

double SignalAnalysis::Peak(std::span<const float> samples) {
    double peak = 0.0;
    for (float sample : samples) peak = std::max(peak, static_cast<double>(std::abs(sample)));
    return peak;
}

double SignalAnalysis::DominantFrequency(std::span<const float> samples, int sampleRate, double start,
                                         double end, double minHz, double maxHz) {
    std::span<const float> window = Window(samples, sampleRate, start, end);
    if (window.size() < 2) return 0.0;
    // The wide scan runs on a short slice (cheap, ~20 Hz resolution); the
    // refinement runs on up to 8192 samples around it, where the peak is sharp.
    const std::vector<double> coarse = Hann(Centre(window, 2048));
    const std::vector<double> fine = Hann(Centre(window, 8192));
    // Half the slice's resolution, so a peak cannot fall between two scan points: 44100 / 2048 / 2
    // is about 10.8 Hz.
    double step = static_cast<double>(sampleRate) / static_cast<double>(coarse.size()) / 2.0;
    double best = Strongest(coarse, sampleRate, minHz, maxHz, step);
    // Each round scans two steps to either side in fifths of a step. From 10.8 Hz the scan spacing
    // goes to 2.2, 0.43, 0.086 and 0.017 Hz.
    for (int round = 0; round < 4; ++round) {
        best = Strongest(fine, sampleRate, std::max(minHz, best - 2.0 * step),
                         std::min(maxHz, best + 2.0 * step), step / 5.0);
        step /= 5.0;
    }
    return best;
}

double SignalAnalysis::ZeroCrossingRate(std::span<const float> samples, int sampleRate, double start,
                                        double end) {
    std::span<const float> window = Window(samples, sampleRate, start, end);
    if (window.size() < 2) return 0.0;
    int crossings = 0;
    for (std::size_t i = 1; i < window.size(); ++i)
        if ((window[i - 1] < 0.0f) != (window[i] < 0.0f)) ++crossings;
    // A sine crosses twice per cycle, so a 440 Hz tone reads about 880.
    return crossings * static_cast<double>(sampleRate) / static_cast<double>(window.size());
}

std::vector<float> SignalAnalysis::Sine(double frequency, double seconds, int sampleRate, float amplitude) {
    // Rounded, so a product just under a whole number does not lose a sample.
    std::vector<float> samples(static_cast<std::size_t>(std::lround(seconds * sampleRate)));
    for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i] = amplitude * static_cast<float>(std::sin(2.0 * std::numbers::pi * frequency *
                                                             static_cast<double>(i) / sampleRate));
    return samples;
}

}  // namespace epoch

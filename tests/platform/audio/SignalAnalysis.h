#pragma once

#include <cstddef>
#include <span>
#include <vector>

namespace epoch {

// Measurements that tell whether a sound really sounded, how loud and at what
// pitch, within a window of a rendered signal. Windows are in seconds and are
// cut to the signal.
class SignalAnalysis {
public:
    static double Rms(std::span<const float> samples, int sampleRate, double start, double end);
    static double Peak(std::span<const float> samples);
    // The frequency (Hz) of the strongest component between minHz and maxHz:
    // a Hann-windowed spectrum scanned coarsely, then refined around the best
    // peak, so a steady tone over 0.1 s or more reads to well under a hertz.
    // Only the central 8192 samples of a longer window are used.
    static double DominantFrequency(std::span<const float> samples, int sampleRate, double start, double end,
                                    double minHz = 30.0, double maxHz = 8000.0);
    // Sign changes per second in the window: a rough measure of how bright noise is.
    static double ZeroCrossingRate(std::span<const float> samples, int sampleRate, double start, double end);
    static std::vector<float> Sine(double frequency, double seconds, int sampleRate, float amplitude = 1.0f);
};

}  // namespace epoch

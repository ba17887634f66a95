#pragma once

#include <cstdint>
#include <random>

namespace epoch {

// Seeded source of uniform random numbers. Each engine owns one, so runs with
// the same seed are repeatable and two engines never share a stream.
class Random {
public:
    explicit Random(std::uint64_t seed = 1) : generator(seed) {}

    void Seed(std::uint64_t seed) { generator.seed(seed); }

    // Uniform integer in [minInclusive, maxExclusive); minInclusive when the range is empty.
    int Range(int minInclusive, int maxExclusive);
    // Uniform float in [minInclusive, maxInclusive].
    float Range(float minInclusive, float maxInclusive);
    // Uniform float in [0, 1).
    float Value();

private:
    std::mt19937_64 generator;
};

}  // namespace epoch

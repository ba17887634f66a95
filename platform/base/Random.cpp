/*
 * Draws from one generator through a distribution built for each call, so a result depends on the
 * seed and on the draws made before it.
 */
#include "platform/base/Random.h"

namespace epoch {

int Random::Range(int minInclusive, int maxExclusive) {
    // Returns without drawing, so an empty range does not advance the generator.
    if (maxExclusive <= minInclusive) return minInclusive;
    // The distribution includes both ends, hence the - 1: Range(0, 3) gives 0, 1 or 2.
    std::uniform_int_distribution<int> distribution(minInclusive, maxExclusive - 1);
    return distribution(generator);
}

float Random::Range(float minInclusive, float maxInclusive) {
    if (maxInclusive <= minInclusive) return minInclusive;
    std::uniform_real_distribution<float> distribution(minInclusive, maxInclusive);
    return distribution(generator);
}

float Random::Value() {
    std::uniform_real_distribution<float> distribution(0.0f, 1.0f);
    return distribution(generator);
}

}  // namespace epoch

#pragma once

#include <span>
#include <vector>

#include "platform/math/Vec3.h"

namespace epoch {

// One key of a Vec3Curve: a value at a normalised clip time.
struct Vec3Key {
    float time = 0;
    Vec3 value;
};

// A keyframed Vec3 over normalised clip time with linear interpolation between keys; before the
// first key and after the last the curve holds that key's value. Two keys at the same time make
// a step: from that time on the later key's value holds.
class Vec3Curve {
public:
    // Keys come in time order; a key earlier than the last one is refused, as is a NaN time.
    bool AddKey(float time, const Vec3& value);
    bool IsEmpty() const { return keys.empty(); }
    // Whether Evaluate gives the same bits at every time: one key, or keys that all hold one
    // value that interpolating between them gives back (not so for a -0, which comes back +0).
    bool IsConstant() const { return constant; }
    std::span<const Vec3Key> Keys() const { return keys; }

    // An empty curve evaluates to zero.
    Vec3 Evaluate(float time) const;

private:
    std::vector<Vec3Key> keys;
    bool constant = false;
};

}  // namespace epoch

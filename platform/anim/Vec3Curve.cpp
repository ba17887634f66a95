#include "platform/anim/Vec3Curve.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace epoch {

bool Vec3Curve::AddKey(float time, const Vec3& value) {
    if (std::isnan(time) || (!keys.empty() && time < keys.back().time)) return false;
    keys.push_back({time, value});
    const Vec3& first = keys.front().value;
    if (keys.size() == 1) {
        constant = true;
    } else if (constant) {
        // Between two keys of one value the curve gives Lerp(v, v, t) for t in [0, 1), whose bits
        // do not depend on t: v + (v - v) * t adds a zero of the same sign whatever t is.
        const Vec3 between = Vec3::Lerp(first, first, 0.5f);
        constant = std::memcmp(&value, &first, sizeof(Vec3)) == 0 &&
                   std::memcmp(&between, &first, sizeof(Vec3)) == 0;
    }
    return true;
}

Vec3 Vec3Curve::Evaluate(float time) const {
    if (keys.empty()) return Vec3::Zero();
    // The first key strictly after the time; the one before it is where the time stands.
    const auto next = std::upper_bound(keys.begin(), keys.end(), time,
                                       [](float t, const Vec3Key& key) { return t < key.time; });
    if (next == keys.begin()) return keys.front().value;
    if (next == keys.end()) return keys.back().value;
    const Vec3Key& before = *(next - 1);
    const float t = (time - before.time) / (next->time - before.time);
    return Vec3::Lerp(before.value, next->value, t);
}

}  // namespace epoch

#include "platform/anim/Vec3Curve.h"

#include <algorithm>
#include <cmath>

namespace epoch {

bool Vec3Curve::AddKey(float time, const Vec3& value) {
    if (std::isnan(time) || (!keys.empty() && time < keys.back().time)) return false;
    keys.push_back({time, value});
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

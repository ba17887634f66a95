#pragma once

#include <cstdint>

namespace epoch {

// An authored range; the player's lateral limits are one.
struct ClampVariable {
    std::int32_t Id = 0;
    float MaxValue = 0;
    float MinValue = 0;

    template <class V>
    void VisitFields(V& v) {
        v.Field("Id", Id);
        v.Field("MaxValue", MaxValue);
        v.Field("MinValue", MinValue);
    }
};

}  // namespace epoch

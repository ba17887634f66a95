#pragma once

#include <cstdint>
#include <vector>

namespace epoch {

// The level order (authored) and the values the remote configuration fills in.
struct RemoteVariablesSO {
    std::vector<std::int32_t> level_index_array;
    std::int32_t interstitial_wait_time = 0;
    std::int32_t interstitial_start_level = 0;
    bool show_economy_button = false;

    template <class V>
    void VisitFields(V& v) {
        v.Field("level_index_array", level_index_array);
        v.Field("interstitial_wait_time", interstitial_wait_time);
        v.Field("interstitial_start_level", interstitial_start_level);
        v.Field("show_economy_button", show_economy_button);
    }
};

}  // namespace epoch

#pragma once

#include <cstdint>

namespace epoch {

// What the bot is expected to achieve in a level, authored in the level file as
// "expected": {"completed": true, "minPortals": 1}. `epoch-runner balance` compares
// both buyers' runs with it; a level without one is expected to be completed.
struct ExpectedOutcome {
    bool completed = true;
    // Open portals the bot passes at least.
    std::int32_t minPortals = 0;

    template <class V>
    void VisitFields(V& v) {
        v.Field("completed", completed);
        v.Field("minPortals", minPortals);
    }
};

}  // namespace epoch

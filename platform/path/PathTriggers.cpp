#include "platform/path/PathTriggers.h"

#include <algorithm>

namespace epoch {

bool PathTriggers::Add(double percent, int id) {
    if (std::isnan(percent)) return false;
    const PathTrigger mark{std::clamp(percent, 0.0, 1.0), id};
    // After every mark at the same percent, so equal marks keep their authored order.
    const auto position = std::upper_bound(marks.begin(), marks.end(), mark.percent,
                                           [](double p, const PathTrigger& m) { return p < m.percent; });
    marks.insert(position, mark);
    return true;
}

}  // namespace epoch

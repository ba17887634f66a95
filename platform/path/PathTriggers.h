#pragma once

#include <cmath>
#include <cstddef>
#include <span>
#include <vector>

namespace epoch {

// An authored mark on a path: a percent along it and the action to run when a follower passes it.
// What the id means is up to the owner of the marks (an index into its list of actions).
struct PathTrigger {
    double percent = 0;
    int id = 0;
};

// The marks of one path, kept in percent order. A mark is passed by a move from percent `from`
// to percent `to` when it lies in (from, to] going forward, or in [to, from) going backward:
// the mark under a follower's starting point is not passed by leaving it, the one under its
// destination is passed by arriving. So a follower placed directly onto a mark (which fires
// nothing) does not fire it when it moves on either.
class PathTriggers {
public:
    // Percents outside [0, 1] are clamped; a NaN percent is refused. Marks at the same percent
    // fire in the order they were added.
    bool Add(double percent, int id);
    void Clear() { marks.clear(); }
    std::span<const PathTrigger> Marks() const { return marks; }

    // Calls visit(const PathTrigger&) for each mark passed, in the order of travel.
    template <class Visitor>
    void ForEachPassed(double from, double to, Visitor&& visit) const {
        if (std::isnan(from) || std::isnan(to) || from == to) return;
        if (from < to) {
            for (std::size_t i = 0; i < marks.size(); ++i) {
                if (marks[i].percent > to) break;
                if (marks[i].percent > from) visit(marks[i]);
            }
        } else {
            for (std::size_t i = marks.size(); i-- > 0;) {
                if (marks[i].percent < to) break;
                if (marks[i].percent < from) visit(marks[i]);
            }
        }
    }

private:
    std::vector<PathTrigger> marks;
};

}  // namespace epoch

/*
 * Turns speed and time into a percent along a path and reports what the move passed. SetPercent
 * and Advance both end in MoveTo, which alone writes percent and ended. Placement asks the path
 * only when it is read.
 */
#include "platform/path/PathFollowerCore.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace epoch {

void PathFollowerCore::SetFollowSpeed(double speed) {
    if (!std::isnan(speed)) followSpeed = speed;
}

void PathFollowerCore::SetPercent(double newPercent, bool fireTriggers) {
    if (std::isnan(newPercent)) return;
    MoveTo(std::clamp(newPercent, 0.0, 1.0), fireTriggers);
}

void PathFollowerCore::Advance(double dt) {
    // Negated so that a NaN dt is refused too.
    if (!(dt > 0) || !std::isfinite(dt) || followSpeed == 0) return;
    if (path == nullptr || !path->IsValid()) return;
    const double distance = path->DistanceAtPercent(percent) + followSpeed * dt;
    MoveTo(path->PercentAtDistance(distance), true);
}

void PathFollowerCore::MoveTo(double newPercent, bool fire) {
    const double from = percent;
    const bool wasEnded = ended;
    percent = newPercent;
    ended = percent >= 1.0;
    if (!fire) return;
    if (triggers != nullptr && onTrigger) {
        triggers->ForEachPassed(from, percent, [this](const PathTrigger& mark) { onTrigger(mark); });
    }
    // Tested after the mark handlers have run: if one of them moved the follower back below 1,
    // ended is already false and no end is reported.
    if (ended && !wasEnded && onEnd) onEnd();
}

PathPlacement PathFollowerCore::Placement() const {
    if (path == nullptr) return {Vec3::Zero(), Quat::Identity()};
    // Keyed by the percent's bits: the same bits give the path's same answer.
    if (placementKept && std::memcmp(&keptPercent, &percent, sizeof(double)) == 0) return keptPlacement;
    keptPlacement = path->PlacementAtPercent(percent);
    keptPercent = percent;
    placementKept = true;
    return keptPlacement;
}

}  // namespace epoch

#pragma once

#include <functional>

#include "platform/path/Path.h"
#include "platform/path/PathTriggers.h"

namespace epoch {

// The motion of one follower along a path, free of any scene object: a follow speed in distance
// per second, and a percent in [0, 1] that the follower's object is placed at.
//
// Advance moves by speed x dt along the path by distance (so the follower keeps a steady pace
// however the control points are spaced), fires the marks it passes, and stops at the end of
// the path, where it reports the end once. A negative speed runs backward and stops at the start.
// SetPercent places the follower directly and by default fires nothing: a knockback or a restart
// does not replay the marks it jumps over.
//
// Handlers run after the follower has reached its new percent, so a handler that reads or sets
// the percent sees a settled state. Neither the path nor the marks are owned; both must outlive
// the follower or be replaced through the setters. A follower with no path, or with an invalid
// one, stays where it is and places its object at the path's first point.
class PathFollowerCore {
public:
    using TriggerHandler = std::function<void(const PathTrigger&)>;
    using EndHandler = std::function<void()>;

    PathFollowerCore() = default;
    explicit PathFollowerCore(const Path* followedPath, const PathTriggers* marks = nullptr)
        : path(followedPath), triggers(marks) {}

    // The percent is kept when the path changes. Setting a path (the same one too) forgets
    // the placement kept for the last percent, so a path rebuilt in place is read again.
    void SetPath(const Path* newPath) {
        path = newPath;
        placementKept = false;
    }
    const Path* GetPath() const { return path; }
    void SetTriggers(const PathTriggers* newTriggers) { triggers = newTriggers; }

    void SetTriggerHandler(TriggerHandler handler) { onTrigger = std::move(handler); }
    void SetEndHandler(EndHandler handler) { onEnd = std::move(handler); }

    // Distance per second along the path. A NaN speed is ignored.
    void SetFollowSpeed(double speed);
    double FollowSpeed() const { return followSpeed; }

    double Percent() const { return percent; }
    // Clamped to [0, 1]; NaN is ignored. With fireTriggers the move counts as motion: the marks
    // between the old and the new percent fire, and arriving at 1 reports the end. Without it
    // nothing fires; the ended flag just follows the new percent.
    void SetPercent(double newPercent, bool fireTriggers = false);

    // Moves by FollowSpeed() x dt. A zero speed, a non-positive or non-finite dt, or a follower
    // that has reached the end and keeps its forward speed does not move.
    void Advance(double dt);

    // Whether the follower stands at the end of the path. Set when it arrives there, cleared
    // when it is moved back.
    bool HasEnded() const { return ended; }

    // Position and rotation at the current percent, for the wrapper to write to its object.
    // The last answer is kept with the percent it was for: a follower standing still (no
    // speed, at an end, or set to where it is) asks the path once.
    PathPlacement Placement() const;

private:
    void MoveTo(double newPercent, bool fire);

    const Path* path = nullptr;
    const PathTriggers* triggers = nullptr;
    TriggerHandler onTrigger;
    EndHandler onEnd;
    double followSpeed = 0;
    double percent = 0;
    bool ended = false;
    // The placement at keptPercent on the current path, valid while placementKept.
    mutable PathPlacement keptPlacement;
    mutable double keptPercent = 0;
    mutable bool placementKept = false;
};

}  // namespace epoch

#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "platform/math/Vec3.h"
#include "platform/path/Path.h"
#include "platform/path/PathFollowerCore.h"
#include "platform/path/PathTriggers.h"
#include "platform/scene/Component.h"
#include "platform/scene/Handle.h"

namespace epoch {

// Moves its object along a shared path at a follow speed, in game time: every frame it advances
// by followSpeed x deltaTime, runs the callbacks of the marks it passes, writes the world position
// and the rotation that looks along the path, and stops at the end, where it reports the end once.
// A disabled follower does not move, but SetPercent still places it.
//
// Space: the path's points are in the space of `origin` (an object whose placement carries the
// whole path, e.g. the root of a spawned level), or in world space when `origin` is not set or
// has been destroyed. `offset` shifts the whole path within that space. The object itself is
// placed in world space, whatever its parent. The origin must not be the follower's own object or
// one below it, which would move the path with every placement.
//
// Marks come from two places: the authored marks shared with the path (SetTriggers; their ids
// are the author's, non-negative), each handled by the callback set for its id or else by the
// default callback; and marks added in code with AddTrigger, which get their own negative ids.
// A passed mark with no callback is logged once per id. Callbacks receive the follower, so they
// need not capture it; a callback that must reach another component should capture a
// ComponentHandle, which a copy of the follower redirects like any other reference field.
//
// Order in the frame: followers move in the per-frame step before gameplay components
// (kExecutionOrder), so those read this frame's placement. Callbacks run after the object has
// been placed at its new percent; one may set the percent, the speed or even the path.
class PathFollower : public Component {
public:
    EPOCH_COMPONENT(PathFollower)

    using TriggerCallback = std::function<void(PathFollower& follower, const PathTrigger& mark)>;
    using EndCallback = std::function<void(PathFollower& follower)>;

    static constexpr int kExecutionOrder = -100;

    PathFollower();
    explicit PathFollower(std::shared_ptr<const Path> followedPath,
                          std::shared_ptr<const PathTriggers> pathMarks = nullptr);
    // Shares the path and marks, copies speed, percent, offset, origin and callbacks.
    PathFollower(const PathFollower& other);

    int ExecutionOrder() const override { return kExecutionOrder; }

    // Keeps the percent and places the object there at once. An invalid path is logged; the
    // object then stands at its first point. Without a path the object is left where it is.
    void SetPath(std::shared_ptr<const Path> newPath);
    const std::shared_ptr<const Path>& GetPath() const { return path; }
    // The authored marks of the path; nullptr for none. Marks added with AddTrigger stay.
    void SetTriggers(std::shared_ptr<const PathTriggers> marks);
    const std::shared_ptr<const PathTriggers>& AuthoredTriggers() const { return authoredMarks; }

    // The callback for the authored marks with this id; an empty callback removes it.
    void SetTriggerHandler(int id, TriggerCallback callback);
    // For authored marks whose id has no callback of its own.
    void SetDefaultTriggerHandler(TriggerCallback callback);
    // Adds a mark of this follower's own at the percent (clamped to [0, 1]) and returns its id;
    // a NaN percent is logged and refused (returns 0).
    int AddTrigger(double percent, TriggerCallback callback);
    // Called once each time the follower arrives at the end of the path by moving.
    void SetEndCallback(EndCallback callback);

    // Distance per second of game time along the path; negative runs backward. NaN is ignored.
    void SetFollowSpeed(double speed) { core.SetFollowSpeed(speed); }
    double FollowSpeed() const { return core.FollowSpeed(); }

    // 0 at the start of the path, 1 at the end.
    double Percent() const { return core.Percent(); }
    // Places the object at the percent (clamped; NaN ignored) at once, whatever the speed and
    // whether the follower is enabled. Fires no mark and no end: a knockback or a restart does
    // not replay what it jumps over.
    void SetPercent(double percent);
    // Whether the follower stands at the end of the path.
    bool HasEnded() const { return core.HasEnded(); }

    // Writes the placement at the current percent to the object now (e.g. after moving the
    // origin of a disabled follower). Does nothing without a path.
    void Place();

    // The object whose placement carries the path; not set: the path is in world space.
    ObjectHandle origin;
    // Added to every point of the path, in the path's space.
    Vec3 offset;

protected:
    void OnCreate() override;
    void OnUpdate() override;

private:
    struct Handler {
        int id;
        // Shared so that a callback that replaces handlers while it runs stays alive until it
        // returns; a copy of the follower deep-copies them (see the copy constructor).
        std::shared_ptr<const TriggerCallback> callback;
    };

    void BindCore();
    void Advance(double dt);
    void RebuildMarks();
    void OnMark(const PathTrigger& mark);
    void OnEnd();
    void CheckPath();
    bool Attached() const { return GetHandleSpace() != nullptr; }

    std::shared_ptr<const Path> path;
    std::shared_ptr<const PathTriggers> authoredMarks;
    // Marks added with AddTrigger, merged with the authored ones into `marks`.
    std::vector<PathTrigger> ownMarks;
    // What the core fires: the authored marks alone, or a merged copy when there are own marks.
    std::shared_ptr<const PathTriggers> marks;
    std::vector<Handler> handlers;
    std::shared_ptr<const TriggerCallback> defaultHandler;
    std::shared_ptr<const EndCallback> endCallback;
    int nextOwnId = -1;
    PathFollowerCore core;
    // The invalid path already logged, so that setting it again (or copying) logs nothing new.
    const Path* reportedInvalidPath = nullptr;
    // Ids of marks passed without a callback, already logged.
    std::vector<int> reportedUnhandled;
};

}  // namespace epoch

/*
 * Moves a scene object along a path by wrapping a core that keeps the percent and reports passed
 * marks and the end. Each update goes through Advance into the core, which calls back into OnMark
 * and OnEnd, and Place then writes the resulting transform. The core gets raw pointers while the
 * follower's shared pointers own the path and marks, so the core must be told whenever either is
 * replaced. Callbacks may change the follower while they run, so whatever is in use is held by a
 * local reference.
 */
#include "platform/path/PathFollower.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/scene/Engine.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/World.h"

namespace epoch {

namespace {

// A copy of a shared callback, so that a copied follower owns callbacks of its own (and the
// handles they captured are redirected into the copied subtree).
template <class Callback>
std::shared_ptr<const Callback> CopyOf(const std::shared_ptr<const Callback>& callback) {
    return callback ? std::make_shared<const Callback>(*callback) : nullptr;
}

}  // namespace

PathFollower::PathFollower() {
    BindCore();
}

// RebuildMarks runs first so that BindCore has the final mark list to hand over. An invalid path
// is not logged here but in OnCreate, once there is an object to name.
PathFollower::PathFollower(std::shared_ptr<const Path> followedPath,
                           std::shared_ptr<const PathTriggers> pathMarks)
    : path(std::move(followedPath)), authoredMarks(std::move(pathMarks)) {
    RebuildMarks();
    BindCore();
}

// The mark list can be shared with the copy because RebuildMarks swaps in another list instead of
// editing the current one. nextOwnId is copied along with ownMarks, so marks added to the copy
// cannot reuse an id it already holds.
PathFollower::PathFollower(const PathFollower& other)
    : Component(other),
      origin(other.origin),
      offset(other.offset),
      path(other.path),
      authoredMarks(other.authoredMarks),
      ownMarks(other.ownMarks),
      marks(other.marks),
      defaultHandler(CopyOf(other.defaultHandler)),
      endCallback(CopyOf(other.endCallback)),
      nextOwnId(other.nextOwnId),
      core(other.core),
      reportedInvalidPath(other.reportedInvalidPath),
      reportedUnhandled(other.reportedUnhandled) {
    handlers.reserve(other.handlers.size());
    for (const Handler& handler : other.handlers) handlers.push_back({handler.id, CopyOf(handler.callback)});
    // The copied core still calls back into `other`.
    BindCore();
}

// The handlers capture this, so every constructor has to call it; a copied core would otherwise
// drive the wrong follower.
void PathFollower::BindCore() {
    core.SetPath(path.get());
    core.SetTriggers(marks.get());
    core.SetTriggerHandler([this](const PathTrigger& mark) { OnMark(mark); });
    core.SetEndHandler([this] { OnEnd(); });
}

// The assignment may release the old path, so the core is pointed at the new one before Place asks
// it for a placement.
void PathFollower::SetPath(std::shared_ptr<const Path> newPath) {
    path = std::move(newPath);
    core.SetPath(path.get());
    CheckPath();
    Place();
}

void PathFollower::SetTriggers(std::shared_ptr<const PathTriggers> newMarks) {
    authoredMarks = std::move(newMarks);
    RebuildMarks();
}

// Keeps at most one entry per id, so the first match in OnMark is the only one. A replacement goes
// into a new shared object; the old function is not overwritten, as it may be the one running.
void PathFollower::SetTriggerHandler(int id, TriggerCallback callback) {
    auto it = std::find_if(handlers.begin(), handlers.end(), [id](const Handler& h) { return h.id == id; });
    if (!callback) {
        if (it != handlers.end()) handlers.erase(it);
        return;
    }
    auto shared = std::make_shared<const TriggerCallback>(std::move(callback));
    if (it != handlers.end()) {
        it->callback = std::move(shared);
    } else {
        handlers.push_back({id, std::move(shared)});
    }
}

void PathFollower::SetDefaultTriggerHandler(TriggerCallback callback) {
    defaultHandler = callback ? std::make_shared<const TriggerCallback>(std::move(callback)) : nullptr;
}

int PathFollower::AddTrigger(double percent, TriggerCallback callback) {
    // Tested before the clamp, which would let NaN through.
    if (std::isnan(percent)) {
        if (Attached()) {
            GetEngine().GetLog().Error("PathFollower on \"" + Object().Name() +
                                       "\": a mark at a NaN percent was refused");
        }
        return 0;
    }
    // Own ids count down from -1, then -2 and so on, which keeps them apart from authored ids and
    // from the 0 that means refused.
    const int id = nextOwnId--;
    ownMarks.push_back({std::clamp(percent, 0.0, 1.0), id});
    // Set before the rebuild, so the core never sees the new mark without its callback.
    SetTriggerHandler(id, std::move(callback));
    RebuildMarks();
    return id;
}

void PathFollower::SetEndCallback(EndCallback callback) {
    endCallback = callback ? std::make_shared<const EndCallback>(std::move(callback)) : nullptr;
}

void PathFollower::SetPercent(double percent) {
    core.SetPercent(percent, false);
    Place();
}

// Returns early when unattached, so a percent or path set before then shows only once OnCreate
// places the object.
void PathFollower::Place() {
    if (!path || !Attached()) return;
    const PathPlacement placement = core.Placement();
    // The offset is added before the origin's transform, so it is carried along with the origin.
    // With the origin merely moved to (10, 0, 0), path point (2, 0, 3) and offset (0, 1, 0) end at
    // (12, 1, 3).
    Vec3 position = placement.position + offset;
    Quat rotation = placement.rotation;
    if (const SceneObject* space = origin.Get()) {
        const Transform& originTransform = space->GetTransform();
        position = originTransform.TransformPoint(position);
        rotation = originTransform.Rotation() * rotation;
    }
    Transform& transform = GetTransform();
    transform.SetPosition(position);
    transform.SetRotation(rotation);
}

// Catches up on the check and placement that SetPath skips while the follower is unattached.
void PathFollower::OnCreate() {
    CheckPath();
    Place();
}

void PathFollower::OnUpdate() {
    Advance(GetEngine().GetTime().DeltaTime());
}

void PathFollower::Advance(double dt) {
    // A callback may replace the path or the marks while the core is still walking them.
    const std::shared_ptr<const Path> keepPath = path;
    const std::shared_ptr<const PathTriggers> keepMarks = marks;
    core.Advance(dt);
    // Needed even though OnMark and OnEnd place the object too: most steps may pass no mark, and a
    // callback may have changed the percent or offset.
    Place();
}

// Without own marks the authored list is shared as it is. Otherwise a fresh list is filled,
// leaving the authored one untouched for other followers that share it.
void PathFollower::RebuildMarks() {
    if (ownMarks.empty()) {
        marks = authoredMarks;
    } else {
        auto merged = std::make_shared<PathTriggers>();
        if (authoredMarks) {
            for (const PathTrigger& mark : authoredMarks->Marks()) merged->Add(mark.percent, mark.id);
        }
        for (const PathTrigger& mark : ownMarks) merged->Add(mark.percent, mark.id);
        marks = std::move(merged);
    }
    core.SetTriggers(marks.get());
}

void PathFollower::OnMark(const PathTrigger& mark) {
    // Callbacks see the object where the follower now stands.
    Place();
    // Holds its own reference, because a callback that adds or removes handlers can move or erase
    // the entries being searched here.
    std::shared_ptr<const TriggerCallback> callback;
    for (const Handler& handler : handlers) {
        if (handler.id == mark.id) {
            callback = handler.callback;
            break;
        }
    }
    // Only authored ids fall back to the default: an unhandled mark 4 goes to it, while an
    // unhandled mark -1 is logged and ignored.
    if (!callback && mark.id >= 0) callback = defaultHandler;
    if (!callback) {
        if (std::find(reportedUnhandled.begin(), reportedUnhandled.end(), mark.id) ==
            reportedUnhandled.end()) {
            reportedUnhandled.push_back(mark.id);
            GetEngine().GetLog().Error("PathFollower on \"" + Object().Name() +
                                       "\": no callback for path mark " + std::to_string(mark.id) +
                                       "; ignored");
        }
        return;
    }
    // Copied so that the callback's argument does not depend on storage the callback may cause to
    // be replaced.
    const PathTrigger passed = mark;
    GetWorld().Guard(*this, "path mark callback", [&] { (*callback)(*this, passed); });
}

void PathFollower::OnEnd() {
    Place();
    if (!endCallback) return;
    // Keeps the running callback alive if it calls SetEndCallback.
    const std::shared_ptr<const EndCallback> callback = endCallback;
    GetWorld().Guard(*this, "path end callback", [&] { (*callback)(*this); });
}

// An unattached follower returns before the path is recorded as reported, so OnCreate can still
// log it. Only the last reported path is remembered, and its pointer is compared but never
// dereferenced.
void PathFollower::CheckPath() {
    if (!path || path->IsValid() || !Attached() || reportedInvalidPath == path.get()) return;
    reportedInvalidPath = path.get();
    GetEngine().GetLog().Error("PathFollower on \"" + Object().Name() +
                               "\": the path has fewer than two distinct points; the object stands at its "
                               "first point");
}

}  // namespace epoch

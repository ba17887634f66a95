/*
 * Runs coroutines and delayed calls in reusable slots, advanced once per Step: routines first,
 * then calls. A coroutine's co_await leaves its wait kind and length in the promise, which Step
 * reads to decide when to resume it. Handles pair a slot index with a generation that changes when
 * the slot is freed, so an old handle cannot reach the slot's next user. Routines and actions may
 * start or stop others while running, so slots are looked up again by index after user code has
 * run.
 */
#include "platform/time/RoutineScheduler.h"

#include <string>

#include "platform/base/Log.h"
#include "platform/scene/Component.h"
#include "platform/scene/SceneObject.h"

namespace epoch {

// Coroutine handles do not free their frames, so those still held are destroyed here.
RoutineScheduler::~RoutineScheduler() {
    for (RoutineEntry& entry : routines)
        if (entry.used && entry.coroutine) entry.coroutine.destroy();
}

RoutineHandle RoutineScheduler::Start(Component& owner, Routine routine, std::uint64_t frame) {
    std::uint32_t index;
    if (!freeRoutines.empty()) {
        index = freeRoutines.back();
        freeRoutines.pop_back();
    } else {
        index = static_cast<std::uint32_t>(routines.size());
        routines.emplace_back();
    }
    {
        RoutineEntry& entry = routines[index];
        // Release empties the Routine, so its destructor leaves the frame to this entry.
        entry.coroutine = routine.Release();
        entry.owner = ComponentHandle<Component>(&owner);
        entry.live = true;
        entry.used = true;
        entry.waitBegan = frame;
        entry.elapsed = 0;
    }
    // Taken before the first step, because Finish changes the generation. If the slot is at 3 and
    // the routine ends without waiting, the caller gets 3 while the slot is at 4, so IsRunning
    // gives false.
    RoutineHandle handle{index, routines[index].generation};
    if (!routines[index].coroutine) {
        Finish(index);
        return handle;
    }
    // The first step runs synchronously, up to the first wait.
    if (!Resume(index, frame)) Finish(index);
    return handle;
}

// Runs one step and returns true if the routine is waiting again. On false the caller must call
// Finish, which frees the slot.
bool RoutineScheduler::Resume(std::uint32_t index, std::uint64_t frame) {
    auto coroutine = routines[index].coroutine;
    routines[index].running = true;
    coroutine.resume();
    // The vector may have grown while the routine ran; index again.
    RoutineEntry& entry = routines[index];
    entry.running = false;
    if (!entry.live) return false;  // stopped from inside itself
    auto& promise = coroutine.promise();
    // An escaped exception also leaves the coroutine done, so the error is tested first or it
    // would go unlogged.
    if (promise.error) {
        try {
            std::rethrow_exception(promise.error);
        } catch (const std::exception& e) {
            ReportError(entry.owner.Get(), e.what(), "routine");
        } catch (...) {
            ReportError(entry.owner.Get(), "unknown exception", "routine");
        }
        return false;
    }
    if (coroutine.done()) return false;
    // Each wait starts from zero; time beyond the previous wait is not carried over.
    entry.waitBegan = frame;
    entry.elapsed = 0;
    return true;
}

// Ends a routine, at once if it is suspended. If it is running, only live is cleared, since
// destroying a coroutine that is not suspended is undefined; Resume then returns false and its
// caller finishes the job.
void RoutineScheduler::Finish(std::uint32_t index) {
    RoutineEntry& entry = routines[index];
    entry.live = false;
    // A routine that stops itself is destroyed once it has suspended again.
    if (entry.running || !entry.used) return;
    if (entry.coroutine) entry.coroutine.destroy();
    entry.coroutine = {};
    entry.owner = nullptr;
    entry.used = false;
    // Zero marks an invalid handle, so a wrapped counter skips it.
    if (++entry.generation == 0) entry.generation = 1;
    freeRoutines.push_back(index);
}

void RoutineScheduler::Stop(RoutineHandle handle) {
    if (!IsRunning(handle)) return;
    Finish(handle.index);
}

void RoutineScheduler::StopAllOf(const Component& owner) {
    for (std::uint32_t i = 0; i < routines.size(); ++i)
        if (routines[i].live && routines[i].owner.Get() == &owner) Finish(i);
    for (std::uint32_t i = 0; i < calls.size(); ++i)
        if (calls[i].live && calls[i].owner.Get() == &owner) Cancel({i, calls[i].generation});
}

bool RoutineScheduler::IsRunning(RoutineHandle handle) const {
    return handle.index < routines.size() && routines[handle.index].generation == handle.generation &&
           routines[handle.index].live;
}

DelayedCallHandle RoutineScheduler::CallAfter(Component& owner, float seconds, bool realTime,
                                              DelayedAction action, std::uint64_t frame) {
    std::uint32_t index;
    if (!freeCalls.empty()) {
        index = freeCalls.back();
        freeCalls.pop_back();
    } else {
        index = static_cast<std::uint32_t>(calls.size());
        calls.emplace_back();
    }
    CallEntry& entry = calls[index];
    entry.action = std::move(action);
    entry.owner = ComponentHandle<Component>(&owner);
    entry.began = frame;
    entry.seconds = seconds;
    entry.elapsed = 0;
    entry.realTime = realTime;
    entry.live = true;
    return {index, entry.generation};
}

void RoutineScheduler::Cancel(DelayedCallHandle handle) {
    // Stale handles and calls that already ran fall out here or at the next test, so a slot is
    // never put on the free list twice.
    if (handle.index >= calls.size()) return;
    CallEntry& entry = calls[handle.index];
    if (entry.generation != handle.generation || !entry.live) return;
    entry.live = false;
    entry.action = nullptr;
    entry.owner = nullptr;
    if (++entry.generation == 0) entry.generation = 1;
    freeCalls.push_back(handle.index);
}

bool RoutineScheduler::IsPending(DelayedCallHandle handle) const {
    return handle.index < calls.size() && calls[handle.index].generation == handle.generation &&
           calls[handle.index].live;
}

void RoutineScheduler::Step(float gameDelta, float realDelta, std::uint64_t frame) {
    // Entries added during this phase are not visited until the next one.
    const std::size_t routineCount = routines.size();
    for (std::uint32_t i = 0; i < routineCount; ++i) {
        RoutineEntry& entry = routines[i];
        // The count above does not cover freed slots reused during this phase; this test does. A
        // wait begun in frame 10 is skipped for the rest of frame 10 and first gains time in frame
        // 11.
        if (!entry.live || entry.waitBegan >= frame) continue;
        // The owner is gone, so the coroutine is destroyed without being resumed.
        if (!entry.owner) {
            Finish(i);
            continue;
        }
        auto& promise = entry.coroutine.promise();
        bool ready = false;
        switch (promise.waitKind) {
            case WaitKind::NextFrame:
                ready = true;
                break;
            case WaitKind::GameSeconds:
                entry.elapsed += gameDelta;
                // With steps of 0.2, a wait of 0.5 ends on the third, at 0.6. The small tolerance
                // keeps a rounded sum just under the target from costing another frame.
                ready = entry.elapsed >= promise.waitSeconds - 1e-6f;
                break;
            case WaitKind::RealSeconds:
                entry.elapsed += realDelta;
                ready = entry.elapsed >= promise.waitSeconds - 1e-6f;
                break;
        }
        if (ready && !Resume(i, frame)) Finish(i);
    }

    // Counted after the routines ran, so calls they added are included, but the frame test below
    // holds those back.
    const std::size_t callCount = calls.size();
    for (std::uint32_t i = 0; i < callCount; ++i) {
        CallEntry& entry = calls[i];
        if (!entry.live || entry.began >= frame) continue;
        if (!entry.owner) {
            Cancel({i, entry.generation});
            continue;
        }
        entry.elapsed += entry.realTime ? realDelta : gameDelta;
        if (entry.elapsed < entry.seconds - 1e-6f) continue;
        // Free the entry before running, so the action may schedule again.
        DelayedAction action = std::move(entry.action);
        // Read before Cancel clears it. The entry is not touched after that, because the action
        // may add calls and move the vector's storage.
        Component* owner = entry.owner.Get();
        Cancel({i, entry.generation});
        try {
            action();
        } catch (const std::exception& e) {
            ReportError(owner, e.what(), "delayed call");
        } catch (...) {
            ReportError(owner, "unknown exception", "delayed call");
        }
    }
}

std::size_t RoutineScheduler::CountRoutines() const {
    // A routine stopped from inside itself still counts until it suspends and its slot is freed.
    return routines.size() - freeRoutines.size();
}

std::size_t RoutineScheduler::CountCalls() const {
    return calls.size() - freeCalls.size();
}

void RoutineScheduler::ReportError(const Component* owner, const char* what, const char* step) {
    std::string line = "Exception in ";
    if (owner) {
        line += owner->TypeName();
        line += " ";
        line += step;
        line += " on \"" + owner->Object().Name() + "\": ";
    } else {
        line += std::string(step) + ": ";
    }
    line += what;
    log.Error(line);
}

}  // namespace epoch

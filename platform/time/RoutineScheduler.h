#pragma once

#include <cstdint>
#include <vector>

#include "platform/scene/Handle.h"
#include "platform/time/Routine.h"

namespace epoch {

class Log;

// Runs the timed routines and delayed calls of one engine in the frame's routine
// phase. Every entry has an owner component; an entry whose owner is gone is
// dropped without running (a routine's coroutine frame is destroyed unresumed).
//
// Timing: a wait that begins in frame F counts time from frame F+1 on, so
// WaitSeconds{t} resumes in the first routine phase at which at least t seconds
// of game time have passed since the frame it was started in.
class RoutineScheduler {
public:
    explicit RoutineScheduler(Log& logTo) : log(logTo) {}
    ~RoutineScheduler();
    RoutineScheduler(const RoutineScheduler&) = delete;
    RoutineScheduler& operator=(const RoutineScheduler&) = delete;

    RoutineHandle Start(Component& owner, Routine routine, std::uint64_t frame);
    void Stop(RoutineHandle handle);
    void StopAllOf(const Component& owner);
    bool IsRunning(RoutineHandle handle) const;

    DelayedCallHandle CallAfter(Component& owner, float seconds, bool realTime, DelayedAction action,
                                std::uint64_t frame);
    void Cancel(DelayedCallHandle handle);
    bool IsPending(DelayedCallHandle handle) const;

    // The routine phase of frame `frame`.
    void Step(float gameDelta, float realDelta, std::uint64_t frame);

    std::size_t CountRoutines() const;
    std::size_t CountCalls() const;

private:
    struct RoutineEntry {
        std::coroutine_handle<Routine::promise_type> coroutine;
        ComponentHandle<Component> owner;
        std::uint32_t generation = 1;
        std::uint64_t waitBegan = 0;
        float elapsed = 0;
        bool used = false;     // the slot holds a coroutine
        bool live = false;     // not stopped
        bool running = false;  // being resumed right now  // being resumed right now
    };
    struct CallEntry {
        DelayedAction action;
        ComponentHandle<Component> owner;
        std::uint32_t generation = 1;
        std::uint64_t began = 0;
        float seconds = 0;
        float elapsed = 0;
        bool realTime = false;
        bool live = false;
    };

    // Resumes a routine once; false when it has finished (or failed).
    bool Resume(std::uint32_t index, std::uint64_t frame);
    void Finish(std::uint32_t index);
    void ReportError(const Component* owner, const char* what, const char* step);

    Log& log;
    std::vector<RoutineEntry> routines;
    std::vector<std::uint32_t> freeRoutines;
    std::vector<CallEntry> calls;
    std::vector<std::uint32_t> freeCalls;
};

}  // namespace epoch

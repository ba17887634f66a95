#pragma once

#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>

#include "platform/time/RoutineFrames.h"

namespace epoch {

// What a suspended routine waits for.
enum class WaitKind : std::uint8_t { NextFrame, GameSeconds, RealSeconds };

// A timed routine: a C++ coroutine returning Routine that waits with
//   co_await WaitFrame{};          // until the next frame's routine phase
//   co_await WaitSeconds{0.5f};    // half a second of game time
//   co_await WaitRealSeconds{2};   // two seconds of real time
// Start it with Component::StartRoutine(MyRoutine(...)); its first step runs inside
// that call, up to its first wait. It dies silently with its component.
class Routine {
public:
    struct promise_type {
        WaitKind waitKind = WaitKind::NextFrame;
        float waitSeconds = 0;
        std::exception_ptr error;

        // Frames come from the kept free lists: starting a routine in play allocates
        // nothing once one of its size has ended.
        static void* operator new(std::size_t size) { return RoutineFrames::Allocate(size); }
        static void operator delete(void* frame, std::size_t size) noexcept {
            RoutineFrames::Release(frame, size);
        }

        Routine get_return_object() {
            return Routine(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { error = std::current_exception(); }
    };

    Routine(Routine&& other) noexcept : handle(other.handle) { other.handle = {}; }
    Routine& operator=(Routine&& other) noexcept {
        if (this != &other) {
            if (handle) handle.destroy();
            handle = other.handle;
            other.handle = {};
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() {
        if (handle) handle.destroy();
    }

    // Hands the coroutine over to the scheduler.
    std::coroutine_handle<promise_type> Release() {
        auto h = handle;
        handle = {};
        return h;
    }

private:
    explicit Routine(std::coroutine_handle<promise_type> h) : handle(h) {}
    std::coroutine_handle<promise_type> handle;
};

struct WaitFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<Routine::promise_type> h) const noexcept {
        h.promise().waitKind = WaitKind::NextFrame;
        h.promise().waitSeconds = 0;
    }
    void await_resume() const noexcept {}
};

struct WaitSeconds {
    float seconds = 0;
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<Routine::promise_type> h) const noexcept {
        h.promise().waitKind = WaitKind::GameSeconds;
        h.promise().waitSeconds = seconds;
    }
    void await_resume() const noexcept {}
};

struct WaitRealSeconds {
    float seconds = 0;
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<Routine::promise_type> h) const noexcept {
        h.promise().waitKind = WaitKind::RealSeconds;
        h.promise().waitSeconds = seconds;
    }
    void await_resume() const noexcept {}
};

// Names one started routine; stale once it ends or is stopped.
struct RoutineHandle {
    std::uint32_t index = 0;
    std::uint32_t generation = 0;
    bool IsValid() const { return generation != 0; }
};

// Names one delayed call; stale once it ran or was cancelled.
struct DelayedCallHandle {
    std::uint32_t index = 0;
    std::uint32_t generation = 0;
    bool IsValid() const { return generation != 0; }
};

using DelayedAction = std::function<void()>;

}  // namespace epoch

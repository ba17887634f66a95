#pragma once

#include <cstddef>
#include <cstring>
#include <functional>
#include <new>
#include <type_traits>
#include <utility>

namespace epoch {

template <class Signature, std::size_t Capacity = 48>
class InlineFunction;

// A move-only callable wrapper that keeps the callable inside itself and never
// allocates. Hot paths (tween callbacks, per-frame actions) take these instead of
// std::function so that starting work costs no heap traffic. A callable that does
// not fit in `Capacity` bytes, or that may throw while moving, is rejected at
// compile time rather than silently spilling to the heap.
//
// Calling an empty wrapper does nothing and returns R{} (the caller decides whether
// an empty action is an error; most of ours are optional).
template <class R, class... Args, std::size_t Capacity>
class InlineFunction<R(Args...), Capacity> {
public:
    static constexpr std::size_t kCapacity = Capacity;
    static constexpr std::size_t kAlignment = alignof(std::max_align_t);

    InlineFunction() noexcept = default;
    InlineFunction(std::nullptr_t) noexcept {}

    template <class F>
    requires(!std::is_same_v<std::remove_cvref_t<F>, InlineFunction> &&
             std::is_invocable_r_v<R, std::decay_t<F>&, Args...>) InlineFunction(F&& callable) {
        using Fn = std::decay_t<F>;
        static_assert(sizeof(Fn) <= Capacity, "callable is too large for this InlineFunction: capture less");
        static_assert(alignof(Fn) <= kAlignment, "callable is over-aligned for InlineFunction");
        static_assert(std::is_nothrow_move_constructible_v<Fn>,
                      "InlineFunction needs a callable that cannot throw while moving");
        if constexpr (std::is_pointer_v<Fn> || std::is_member_pointer_v<Fn>) {
            if (callable == nullptr) return;  // a null function pointer stays an empty wrapper
        }
        ::new (static_cast<void*>(storage)) Fn(std::forward<F>(callable));
        ops = &kOpsFor<Fn>;
    }

    InlineFunction(InlineFunction&& other) noexcept { TakeFrom(other); }

    InlineFunction& operator=(InlineFunction&& other) noexcept {
        if (this != &other) {
            Reset();
            TakeFrom(other);
        }
        return *this;
    }

    InlineFunction& operator=(std::nullptr_t) noexcept {
        Reset();
        return *this;
    }

    InlineFunction(const InlineFunction&) = delete;
    InlineFunction& operator=(const InlineFunction&) = delete;

    ~InlineFunction() { Reset(); }

    explicit operator bool() const noexcept { return ops != nullptr; }

    R operator()(Args... args) {
        if (ops == nullptr) {
            if constexpr (std::is_void_v<R>) {
                return;
            } else {
                return R{};
            }
        }
        return ops->invoke(storage, std::forward<Args>(args)...);
    }

    void Reset() noexcept {
        if (ops != nullptr && ops->destroy != nullptr) ops->destroy(storage);
        ops = nullptr;
    }

private:
    // One constant table per stored callable type. A null relocate/destroy marks a
    // trivially copyable callable (a plain lambda capturing pointers and numbers):
    // moving it is a fixed-size memcpy and destroying it is nothing.
    struct Ops {
        R (*invoke)(void* callable, Args&&... args);
        void (*relocate)(void* to, void* from) noexcept;
        void (*destroy)(void* callable) noexcept;
    };

    template <class Fn>
    static R Invoke(void* callable, Args&&... args) {
        if constexpr (std::is_void_v<R>) {
            std::invoke(*static_cast<Fn*>(callable), std::forward<Args>(args)...);
        } else {
            return std::invoke(*static_cast<Fn*>(callable), std::forward<Args>(args)...);
        }
    }

    template <class Fn>
    static void Relocate(void* to, void* from) noexcept {
        Fn* source = static_cast<Fn*>(from);
        ::new (to) Fn(std::move(*source));
        source->~Fn();
    }

    template <class Fn>
    static void Destroy(void* callable) noexcept {
        static_cast<Fn*>(callable)->~Fn();
    }

    template <class Fn>
    static constexpr bool kIsTrivial =
        std::is_trivially_copyable_v<Fn>&& std::is_trivially_destructible_v<Fn>;

    template <class Fn>
    static constexpr Ops kOpsFor{&Invoke<Fn>, kIsTrivial<Fn> ? nullptr : &Relocate<Fn>,
                                 kIsTrivial<Fn> ? nullptr : &Destroy<Fn>};

    void TakeFrom(InlineFunction& other) noexcept {
        if (other.ops == nullptr) return;
        if (other.ops->relocate != nullptr) {
            other.ops->relocate(storage, other.storage);
        } else {
            std::memcpy(storage, other.storage, Capacity);
        }
        ops = other.ops;
        other.ops = nullptr;
    }

    alignas(kAlignment) unsigned char storage[Capacity];
    const Ops* ops = nullptr;
};

}  // namespace epoch

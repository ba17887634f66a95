#pragma once

#include <algorithm>
#include <concepts>
#include <cstddef>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/base/Log.h"

namespace epoch {

// Reuses elements that are expensive to make, such as projectiles. T is a
// small copyable, default-constructible, equality-comparable value: a handle
// or a pointer.
//
// Take() gives the most recently returned free element, or a new one from the
// create action, and then runs on-take. Return(x) runs on-return, then keeps x
// in the free list while that holds fewer than `maxFree` elements and runs
// on-discard otherwise. Clear() discards every free element. The pool never
// discards elements on its own: the destructor runs no action, so an owner
// whose elements need on-discard calls Clear() first, and elements still
// taken stay the caller's.
//
// The pool remembers which elements are out, so that a mistaken Return is
// logged at error level and ignored instead of corrupting the free list:
//   "Object pool: element returned twice; ignored" (it is already free), and
//   "Object pool: element was not taken from this pool; ignored".
// Return therefore scans the taken list (and, for a mistaken return, the free
// list): O(taken) with no hashing, which beats a hash set for the tens of
// elements a game keeps in flight. Both lists reserve the start capacity and
// never shrink, so once they have grown to the peak count Take and Return do
// not allocate.
template <class T>
requires std::copyable<T> && std::default_initializable<T> && std::equality_comparable<T>
class ObjectPool {
public:
    struct Actions {
        std::function<T()> create = nullptr;
        std::function<void(const T&)> onTake = nullptr;
        std::function<void(const T&)> onReturn = nullptr;
        std::function<void(const T&)> onDiscard = nullptr;
    };

    // `startCapacity` only reserves room; nothing is created in advance.
    ObjectPool(Log& poolLog, Actions poolActions, int startCapacity, int maxFreeCount)
        : log(poolLog),
          actions(std::move(poolActions)),
          maxFree(NonNegative(maxFreeCount, "maximum free count")) {
        if (!actions.create) log.Error("Object pool: no create action; Take gives empty elements");
        const std::size_t room = NonNegative(startCapacity, "start capacity");
        free.reserve(std::min(room, maxFree));
        taken.reserve(room);
    }

    ObjectPool(const ObjectPool&) = delete;
    ObjectPool& operator=(const ObjectPool&) = delete;

    T Take() {
        T element{};
        if (!free.empty()) {
            element = std::move(free.back());
            free.pop_back();
        } else if (actions.create) {
            element = actions.create();
        } else {
            return element;  // without a create action there is nothing to hand out or track
        }
        taken.push_back(element);
        if (actions.onTake) actions.onTake(element);
        return element;
    }

    void Return(T element) {
        const auto out = std::find(taken.begin(), taken.end(), element);
        if (out == taken.end()) {
            const bool isFree = std::find(free.begin(), free.end(), element) != free.end();
            log.Error(isFree ? "Object pool: element returned twice; ignored"
                             : "Object pool: element was not taken from this pool; ignored");
            return;
        }
        *out = std::move(taken.back());
        taken.pop_back();
        if (actions.onReturn) actions.onReturn(element);
        if (free.size() < maxFree) {
            free.push_back(element);
        } else if (actions.onDiscard) {
            actions.onDiscard(element);
        }
    }

    // Makes elements ahead with the create action until the pool holds `count`
    // (free ones no more than the maximum), each handed to on-return as if it had
    // been taken and given back, so play takes them without making any. An empty
    // element (the create action could not make one) stops the fill.
    void Fill(std::size_t count) {
        if (!actions.create) return;
        count = std::min(count, taken.size() + maxFree);
        // Room for all of them free, or all taken, so neither list grows in play.
        if (count > taken.size()) free.reserve(count - taken.size());
        taken.reserve(count);
        while (CountAll() < count) {
            T element = actions.create();
            if (element == T{}) return;
            if (actions.onReturn) actions.onReturn(element);
            free.push_back(element);
        }
    }

    // Runs on-discard for every free element and forgets them.
    void Clear() {
        if (actions.onDiscard)
            for (const T& element : free) actions.onDiscard(element);
        free.clear();
    }

    std::size_t CountFree() const { return free.size(); }
    std::size_t CountTaken() const { return taken.size(); }
    std::size_t CountAll() const { return free.size() + taken.size(); }

private:
    std::size_t NonNegative(int value, const char* what) {
        if (value >= 0) return static_cast<std::size_t>(value);
        log.Error(std::string("Object pool: ") + what + " " + std::to_string(value) +
                  " is negative; using 0");
        return 0;
    }

    Log& log;
    Actions actions;
    std::size_t maxFree;
    std::vector<T> free;
    std::vector<T> taken;
};

}  // namespace epoch

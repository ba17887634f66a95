#pragma once

#include <cstdint>
#include <cstring>
#include <limits>
#include <type_traits>
#include <vector>

#include "platform/scene/Component.h"
#include "platform/scene/Handle.h"

namespace epoch {

// A typed multicast channel whose listeners are member functions of components.
//
// - Raise calls the listeners in subscription order, as they were when the raise
//   began: a handler may subscribe or unsubscribe (itself included) during a raise,
//   which changes only later raises. Nested raises are fine.
// - Unsubscribe removes the most recent equal entry (same component, same method);
//   unsubscribing what is not there does nothing. Subscribing twice calls twice.
// - Listeners are held by weak handle: a destroyed component that forgot to
//   unsubscribe is skipped and dropped, never called through a dangling pointer.
// - Nothing is allocated while raising; subscribing reuses the list's room.
template <class... Args>
class Signal {
public:
    Signal() = default;
    Signal(const Signal&) = delete;
    Signal& operator=(const Signal&) = delete;

    template <class T>
    void Subscribe(T* listener, void (T::*method)(Args...)) {
        static_assert(std::is_base_of_v<Component, T>, "listeners are components");
        if (!listener) return;
        Entry entry;
        entry.listener = ComponentHandle<Component>(static_cast<Component*>(listener));
        entry.target = static_cast<Component*>(listener);
        static_assert(sizeof(method) <= sizeof(entry.method), "member pointer too large");
        std::memcpy(entry.method, &method, sizeof(method));
        entry.invoke = &Invoke<T>;
        entry.added = ++version;
        entries.push_back(entry);
    }

    template <class T>
    void Unsubscribe(T* listener, void (T::*method)(Args...)) {
        if (!listener) return;
        unsigned char bytes[sizeof(Entry::method)] = {};
        std::memcpy(bytes, &method, sizeof(method));
        Component* target = static_cast<Component*>(listener);
        for (std::size_t i = entries.size(); i-- > 0;) {
            Entry& e = entries[i];
            if (e.removed == kNever && e.target == target && e.invoke == &Invoke<T> &&
                std::memcmp(e.method, bytes, sizeof(bytes)) == 0) {
                e.removed = ++version;
                Compact();
                return;
            }
        }
    }

    void Raise(Args... args) {
        if (entries.empty()) return;
        const std::uint64_t snapshot = version;
        const std::size_t count = entries.size();
        ++raising;
        for (std::size_t i = 0; i < count; ++i) {
            // Copy what we need: a handler may grow the list.
            Entry& e = entries[i];
            if (e.added > snapshot || e.removed <= snapshot) continue;
            if (!e.listener) {
                if (e.removed == kNever) e.removed = ++version;
                continue;
            }
            auto invoke = e.invoke;
            Component* target = e.target;
            unsigned char method[sizeof(Entry::method)];
            std::memcpy(method, e.method, sizeof(method));
            invoke(target, method, args...);
        }
        --raising;
        Compact();
    }

    std::size_t ListenerCount() const {
        std::size_t n = 0;
        for (const Entry& e : entries)
            if (e.removed == kNever && e.listener) ++n;
        return n;
    }
    bool IsEmpty() const { return ListenerCount() == 0; }

private:
    static constexpr std::uint64_t kNever = std::numeric_limits<std::uint64_t>::max();

    struct Entry {
        ComponentHandle<Component> listener;
        Component* target = nullptr;
        alignas(void*) unsigned char method[2 * sizeof(void*)] = {};
        void (*invoke)(Component*, const unsigned char*, Args...) = nullptr;
        std::uint64_t added = 0;
        std::uint64_t removed = kNever;
    };

    template <class T>
    static void Invoke(Component* target, const unsigned char* methodBytes, Args... args) {
        void (T::*method)(Args...);
        std::memcpy(&method, methodBytes, sizeof(method));
        (static_cast<T*>(target)->*method)(args...);
    }

    void Compact() {
        if (raising) return;
        std::size_t out = 0;
        for (std::size_t i = 0; i < entries.size(); ++i)
            if (entries[i].removed == kNever) {
                if (out != i) entries[out] = entries[i];
                ++out;
            }
        entries.resize(out);
    }

    std::vector<Entry> entries;
    std::uint64_t version = 0;
    int raising = 0;
};

// A channel that anyone may subscribe to but only its owning class may raise.
template <class Owner, class... Args>
class OwnedSignal : public Signal<Args...> {
private:
    friend Owner;
    using Signal<Args...>::Raise;
};

}  // namespace epoch

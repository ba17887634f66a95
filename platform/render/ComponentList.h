#pragma once

#include <cstddef>
#include <iterator>
#include <vector>

#include "platform/render/ListSlot.h"
#include "platform/scene/Handle.h"

namespace epoch {

// A dense, unordered list of live components of one type, for a system (and the
// renderer) to walk without visiting the scene. Components join in their enable
// step and leave in their disable step; leaving swaps the last entry into the gap.
//
// Entries are weak handles, so a component freed without leaving (which the
// lifecycle rules out) would read as nullptr rather than dangle. The list finds a
// component's slot through a member pointer formed by the owning system, which
// is the component's friend.
template <class T>
class ComponentList {
public:
    explicit ComponentList(ListSlot T::*slotMember) : slot(slotMember) {}
    ComponentList(const ComponentList&) = delete;
    ComponentList& operator=(const ComponentList&) = delete;

    // Adding a listed component or removing an unlisted one does nothing.
    void Add(T& component) {
        ListSlot& s = component.*slot;
        if (s.index >= 0) return;
        s.index = static_cast<int>(entries.size());
        entries.emplace_back(&component);
    }
    void Remove(T& component) {
        ListSlot& s = component.*slot;
        if (s.index < 0) return;
        const std::size_t at = static_cast<std::size_t>(s.index);
        if (at + 1 != entries.size()) {
            entries[at] = entries.back();
            if (T* moved = entries[at].Get()) (moved->*slot).index = static_cast<int>(at);
        }
        entries.pop_back();
        s.index = -1;
    }

    std::size_t Size() const { return entries.size(); }
    bool Empty() const { return entries.empty(); }
    T* At(std::size_t index) const { return entries[index].Get(); }
    bool Contains(const T& component) const { return (component.*slot).index >= 0; }
    void Reserve(std::size_t count) { entries.reserve(count); }

    class Iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = T*;
        using difference_type = std::ptrdiff_t;
        using pointer = T**;
        using reference = T*;

        Iterator() = default;
        explicit Iterator(const ComponentHandle<T>* at) : position(at) {}
        T* operator*() const { return position->Get(); }
        Iterator& operator++() {
            ++position;
            return *this;
        }
        Iterator operator++(int) {
            Iterator before = *this;
            ++position;
            return before;
        }
        bool operator==(const Iterator&) const = default;

    private:
        const ComponentHandle<T>* position = nullptr;
    };

    Iterator begin() const { return Iterator(entries.data()); }
    Iterator end() const { return Iterator(entries.data() + entries.size()); }

private:
    ListSlot T::*slot;
    std::vector<ComponentHandle<T>> entries;
};

}  // namespace epoch

#pragma once

namespace epoch {

template <class T>
class ComponentList;

// Where a component sits in one system's dense list (or that it sits in none). A
// component keeps one of these as a field so that leaving the list is O(1). Copying
// a component never copies its place: a copy made from a template is in no list
// until its own enable step adds it.
class ListSlot {
public:
    ListSlot() = default;
    ListSlot(const ListSlot&) {}
    ListSlot& operator=(const ListSlot&) { return *this; }

    bool Listed() const { return index >= 0; }
    // The place in the list, -1 when in none.
    int Index() const { return index; }

private:
    template <class>
    friend class ComponentList;

    int index = -1;
};

}  // namespace epoch

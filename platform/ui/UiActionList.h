#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

namespace epoch {

// Names one entry of a UiActionList, for removing it again.
struct UiActionToken {
    std::uint32_t id = 0;

    bool Valid() const { return id != 0; }
    bool operator==(const UiActionToken&) const = default;
};

// The actions a button runs on a click (or a trigger on a press), in the order
// they were added. An action may add or remove entries of the list while it runs:
// removed entries are skipped at once, added ones run from the next call on.
// Copying a list copies its entries, so an interface template wired to a
// game-wide action keeps that wiring in its copies.
class UiActionList {
public:
    using Action = std::function<void()>;

    // An empty action is not added; the returned token is then invalid.
    UiActionToken Add(Action action);
    // False when the token names no entry (never added, or removed already).
    bool Remove(UiActionToken token);
    void Clear();
    std::size_t Count() const { return liveCount; }
    bool Empty() const { return liveCount == 0; }

    void Invoke();

private:
    struct Entry {
        std::uint32_t id = 0;
        Action action;
    };

    void Compact();

    std::vector<Entry> entries;  // removed entries have an empty action until compacted
    std::uint32_t nextId = 1;
    std::size_t liveCount = 0;
    int invokeDepth = 0;
};

}  // namespace epoch

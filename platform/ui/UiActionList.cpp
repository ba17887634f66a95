#include "platform/ui/UiActionList.h"

#include <algorithm>

namespace epoch {

UiActionToken UiActionList::Add(Action action) {
    if (!action) return {};
    const UiActionToken token{nextId++};
    entries.push_back({token.id, std::move(action)});
    ++liveCount;
    return token;
}

bool UiActionList::Remove(UiActionToken token) {
    for (Entry& entry : entries)
        if (entry.id == token.id && entry.action) {
            entry.action = nullptr;
            --liveCount;
            if (invokeDepth == 0) Compact();
            return true;
        }
    return false;
}

void UiActionList::Clear() {
    for (Entry& entry : entries) entry.action = nullptr;
    liveCount = 0;
    if (invokeDepth == 0) entries.clear();
}

void UiActionList::Invoke() {
    ++invokeDepth;
    // Entries added by an action are not run in this call.
    const std::size_t count = entries.size();
    for (std::size_t i = 0; i < count; ++i) {
        if (!entries[i].action) continue;
        // A copy runs, because the action may add entries and so move the vector.
        Action action = entries[i].action;
        action();
    }
    if (--invokeDepth == 0) Compact();
}

void UiActionList::Compact() {
    entries.erase(
        std::remove_if(entries.begin(), entries.end(), [](const Entry& entry) { return !entry.action; }),
        entries.end());
}

}  // namespace epoch

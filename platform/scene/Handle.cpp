#include "platform/scene/Handle.h"

#include <algorithm>

namespace epoch {

void HandleCopyTracker::Remove(HandleBase* handle) {
    // Temporaries die in reverse order of creation, so search from the back.
    auto it = std::find(handles.rbegin(), handles.rend(), handle);
    if (it != handles.rend()) handles.erase(std::next(it).base());
}

ObjectId HandleTable::Allocate(void* pointer) {
    std::uint32_t index;
    if (!freeList.empty()) {
        index = freeList.back();
        freeList.pop_back();
    } else {
        index = static_cast<std::uint32_t>(slots.size());
        slots.emplace_back();
    }
    slots[index].pointer = pointer;
    return {index, slots[index].generation};
}

void HandleTable::Free(ObjectId id) {
    if (id.index >= slots.size() || slots[id.index].generation != id.generation) return;
    Slot& slot = slots[id.index];
    slot.pointer = nullptr;
    // Skip generation 0, which names nothing.
    if (++slot.generation == 0) slot.generation = 1;
    freeList.push_back(id.index);
}

}  // namespace epoch

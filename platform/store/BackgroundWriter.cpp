#include "platform/store/BackgroundWriter.h"

#include <algorithm>
#include <utility>

namespace epoch {

BackgroundWriter::BackgroundWriter(DataDirectory& folder) : files(folder), thread([this] { Run(); }) {}

BackgroundWriter::~BackgroundWriter() {
    {
        std::lock_guard lock(mutex);
        stopping = true;
    }
    wake.notify_one();
    thread.join();
}

void BackgroundWriter::Queue(std::string_view fileName, std::string_view bytes) {
    {
        std::lock_guard lock(mutex);
        Slot* slot = nullptr;
        for (const std::unique_ptr<Slot>& each : slots)
            if (each->name == fileName) slot = each.get();
        if (!slot) {
            slots.push_back(std::make_unique<Slot>());
            slot = slots.back().get();
            slot->name = fileName;
            slot->paths = files.PathsOf(fileName);
            // Both buffers, with room to spare: a record grows by a digit now and then,
            // and each growth of either would be an allocation in play.
            slot->queued.reserve(std::max<std::size_t>(2 * bytes.size(), 4096));
            slot->writing.reserve(slot->queued.capacity());
        }
        if (slot->queued.capacity() < bytes.size())
            slot->queued.reserve(std::max<std::size_t>(2 * bytes.size(), 4096));
        slot->queued.assign(bytes);
        if (!slot->pending) {
            slot->pending = true;
            ++pendingCount;
        }
    }
    wake.notify_one();
}

void BackgroundWriter::Drain() {
    std::unique_lock lock(mutex);
    idle.wait(lock, [this] { return pendingCount == 0 && !writing; });
}

void BackgroundWriter::Run() {
    std::unique_lock lock(mutex);
    for (;;) {
        wake.wait(lock, [this] { return stopping || pendingCount > 0; });
        if (pendingCount == 0) return;  // stopping, with everything written
        // By index: a queue of a new file may grow the list while a write runs.
        for (std::size_t i = 0; i < slots.size(); ++i) {
            Slot& slot = *slots[i];
            if (!slot.pending) continue;
            // The queued bytes become the ones written; the caller's next queue
            // fills the other buffer meanwhile.
            slot.writing.swap(slot.queued);
            slot.pending = false;
            --pendingCount;
            writing = true;
            lock.unlock();
            files.WriteAtomically(slot.paths, slot.writing);
            lock.lock();
            writing = false;
        }
        if (pendingCount == 0) idle.notify_all();
    }
}

}  // namespace epoch

#include "platform/store/BackgroundWriter.h"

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

void BackgroundWriter::Queue(std::string fileName, std::string bytes) {
    {
        std::lock_guard lock(mutex);
        pending[std::move(fileName)] = std::move(bytes);
    }
    wake.notify_one();
}

void BackgroundWriter::Drain() {
    std::unique_lock lock(mutex);
    idle.wait(lock, [this] { return pending.empty() && !writing; });
}

void BackgroundWriter::Run() {
    std::unique_lock lock(mutex);
    for (;;) {
        wake.wait(lock, [this] { return stopping || !pending.empty(); });
        if (pending.empty()) return;  // stopping, with everything written
        auto next = pending.extract(pending.begin());
        writing = true;
        lock.unlock();
        files.WriteAtomically(next.key(), next.mapped());
        lock.lock();
        writing = false;
        if (pending.empty()) idle.notify_all();
    }
}

}  // namespace epoch

#include "platform/time/RoutineFrames.h"

#include <array>
#include <mutex>
#include <new>

namespace epoch {
namespace {

constexpr std::size_t kStep = 64;
constexpr std::size_t kClasses = 32;  // frames up to 2 KiB

// A free frame holds the link to the next one.
struct FreeFrame {
    FreeFrame* next;
};

struct FreeLists {
    std::mutex lock;
    std::array<FreeFrame*, kClasses> heads{};
};

// Never destroyed: a routine may end during the static tear-down of another engine.
FreeLists& Lists() {
    static FreeLists* lists = new FreeLists();
    return *lists;
}

// The size class of a frame (0 for 1..64 bytes), or kClasses when it is too large.
std::size_t ClassOf(std::size_t size) {
    return size == 0 ? 0 : (size - 1) / kStep;
}

}  // namespace

void* RoutineFrames::Allocate(std::size_t size) {
    const std::size_t sizeClass = ClassOf(size);
    if (sizeClass >= kClasses) return ::operator new(size);
    FreeLists& lists = Lists();
    {
        std::lock_guard<std::mutex> hold(lists.lock);
        if (FreeFrame* frame = lists.heads[sizeClass]) {
            lists.heads[sizeClass] = frame->next;
            return frame;
        }
    }
    return ::operator new((sizeClass + 1) * kStep);
}

void RoutineFrames::Release(void* frame, std::size_t size) noexcept {
    if (!frame) return;
    const std::size_t sizeClass = ClassOf(size);
    if (sizeClass >= kClasses) {
        ::operator delete(frame);
        return;
    }
    FreeLists& lists = Lists();
    std::lock_guard<std::mutex> hold(lists.lock);
    auto* free = static_cast<FreeFrame*>(frame);
    free->next = lists.heads[sizeClass];
    lists.heads[sizeClass] = free;
}

}  // namespace epoch

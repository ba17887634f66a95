#pragma once

#include <cstddef>

namespace epoch {

// Keeps the memory of finished routines for the next ones. A routine's coroutine
// frame would otherwise be a heap allocation at every start, and routines start in
// play (a sound's pitch climb on each hit, a gate's filling): frames are handed out
// by size class (64-byte steps up to 2 KiB) and kept on a free list when they end,
// so once a kind of routine has run, starting it again allocates nothing. Larger
// frames go to the heap. Shared by every engine of the process, behind a lock.
class RoutineFrames {
public:
    static void* Allocate(std::size_t size);
    static void Release(void* frame, std::size_t size) noexcept;
};

}  // namespace epoch

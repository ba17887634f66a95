#include "tests/platform/render/AllocationCounter.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

// operator new is process-wide, so its counter has to be too; tests only compare
// readings taken around the code they check.
std::atomic<std::size_t> allocationCount{0};

void* CountedAllocateOrNull(std::size_t size) noexcept {
    allocationCount.fetch_add(1, std::memory_order_relaxed);
    return std::malloc(size == 0 ? 1 : size);
}

void* CountedAllocate(std::size_t size) {
    if (void* memory = CountedAllocateOrNull(size)) return memory;
    throw std::bad_alloc();
}

}  // namespace

namespace epoch::test {

std::size_t AllocationCounter::Count() {
    return allocationCount.load(std::memory_order_relaxed);
}

}  // namespace epoch::test

void* operator new(std::size_t size) {
    return CountedAllocate(size);
}
void* operator new[](std::size_t size) {
    return CountedAllocate(size);
}
// The standard library's temporary buffers (stable_sort) use the non-throwing forms;
// they must come from the same heap as the delete below.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    return CountedAllocateOrNull(size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    return CountedAllocateOrNull(size);
}
void operator delete(void* memory) noexcept {
    std::free(memory);
}
void operator delete[](void* memory) noexcept {
    std::free(memory);
}
void operator delete(void* memory, std::size_t) noexcept {
    std::free(memory);
}
void operator delete[](void* memory, std::size_t) noexcept {
    std::free(memory);
}

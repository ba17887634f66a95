/*
 * Replaces the global allocation operators so that each request adds one to a shared counter
 * before memory is asked for. The plain and array forms go through Allocate, the aligned ones
 * through AllocateAligned, and every delete ends in Release. Deletes leave the counter alone, so
 * it gives allocations made so far, not blocks alive; a check compares two readings.
 */
#include "testing/AllocationCounter.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

// Constant-initialised, so allocations made by static constructors before main are counted too.
// Relaxed order is enough because no other data is published through the counter.
std::atomic<std::size_t> allocations{0};

// Zero bytes become one, since malloc(0) may return null and the throwing operators would take
// that for a failure.
void* Allocate(std::size_t size) noexcept {
    allocations.fetch_add(1, std::memory_order_relaxed);
    return std::malloc(size == 0 ? 1 : size);
}

void* AllocateAligned(std::size_t size, std::align_val_t align) noexcept {
    allocations.fetch_add(1, std::memory_order_relaxed);
    const auto alignment = static_cast<std::size_t>(align);
    // aligned_alloc is given a multiple of the alignment: 20 bytes at alignment 16 become 32. A
    // size of 0 rounds to 0 and is replaced by one full alignment unit.
    const std::size_t rounded = (size + alignment - 1) / alignment * alignment;
    return std::aligned_alloc(alignment, rounded == 0 ? alignment : rounded);
}

// Kept out of line: once inlined, the compiler pairs the free() with the
// operator new at each call site and warns of a mismatch it cannot see through.
[[gnu::noinline]] void Release(void* memory) noexcept { std::free(memory); }

}  // namespace

namespace epoch {

std::size_t AllocationCounter::Count() { return allocations.load(std::memory_order_relaxed); }

}  // namespace epoch

void* operator new(std::size_t size) {
    // The helpers report failure as null; the throwing forms turn it into bad_alloc, while the
    // nothrow forms hand the null on.
    if (void* p = Allocate(size)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
    if (void* p = Allocate(size)) return p;
    throw std::bad_alloc();
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }
void* operator new(std::size_t size, std::align_val_t align) {
    if (void* p = AllocateAligned(size, align)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size, std::align_val_t align) {
    if (void* p = AllocateAligned(size, align)) return p;
    throw std::bad_alloc();
}
void* operator new(std::size_t size, std::align_val_t align, const std::nothrow_t&) noexcept {
    return AllocateAligned(size, align);
}
void* operator new[](std::size_t size, std::align_val_t align, const std::nothrow_t&) noexcept {
    return AllocateAligned(size, align);
}
// One release serves all forms because free accepts memory from both malloc and aligned_alloc. The
// size and alignment arguments are not needed.
void operator delete(void* p) noexcept { Release(p); }
void operator delete[](void* p) noexcept { Release(p); }
void operator delete(void* p, std::size_t) noexcept { Release(p); }
void operator delete[](void* p, std::size_t) noexcept { Release(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { Release(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { Release(p); }
void operator delete(void* p, std::align_val_t) noexcept { Release(p); }
void operator delete[](void* p, std::align_val_t) noexcept { Release(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { Release(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { Release(p); }
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept { Release(p); }
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept { Release(p); }

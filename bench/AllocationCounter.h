#pragma once

#include <atomic>
#include <cstddef>

namespace epoch::bench {

// Counts heap allocations made by this process. The benchmark binary that
// includes AllocationCounter.cpp replaces the global allocator to feed it.
std::size_t AllocationCount();

}  // namespace epoch::bench

#pragma once

#include <cstddef>

namespace epoch {

// Counts the heap allocations of the whole program. A test or benchmark binary
// that links the epoch_allocation_counter library replaces every form of the
// global operator new to feed it (plain, array, nothrow, aligned), so a check that
// a steady-state frame allocates nothing sees every allocation the code makes.
// The count is global only because operator new is.
class AllocationCounter {
public:
    static std::size_t Count();
};

}  // namespace epoch

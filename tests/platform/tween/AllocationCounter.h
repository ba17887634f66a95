#pragma once

#include <cstddef>

namespace epoch {

// Counts calls of the global operator new in this test binary, which replaces it.
// Tests read the count before and after the code under test.
class AllocationCounter {
public:
    static std::size_t Count();
};

}  // namespace epoch

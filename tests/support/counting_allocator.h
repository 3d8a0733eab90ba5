// counting_allocator.h - every operator new of the unit-test binary, counted.
//
// counting_allocator.cpp replaces the global operator new for the whole test
// binary. Tests read the two counters before and after the code they watch:
// the difference is how many allocations it made and how many bytes it asked
// for in all (an upper bound of its peak memory).
#pragma once

#include <cstddef>

namespace glintra::test_support {

long AllocationCount();
std::size_t AllocatedBytes();

}  // namespace glintra::test_support

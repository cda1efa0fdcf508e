// AllocationCounter: counts the heap allocations of a benchmark program by replacing the global
// operator new and malloc (link AllocationCounter.cpp into the program). Every C++ allocation
// counts as ours; a malloc counts as ours when it is called from this program's own code, else as a
// library's (the software GL driver above all), which is not ours to remove.
#pragma once

#include <cstdint>

namespace bench {

uint64_t ownAllocations();
uint64_t libraryAllocations();

}  // namespace bench

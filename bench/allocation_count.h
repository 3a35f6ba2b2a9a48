// Heap allocations counted by this benchmark program's own global allocation functions, per
// thread, so that a benchmark can show (and insist) that a step allocates nothing.
#pragma once

#include <cstdint>

namespace bench {

// Allocations made so far on the calling thread through operator new.
std::uint64_t AllocationsOnThisThread();

}  // namespace bench

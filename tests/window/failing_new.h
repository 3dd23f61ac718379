#pragma once

#include <cstddef>

namespace brindal::testing {

// Makes the next request for `bytes` or more of memory through operator new fail with
// std::bad_alloc, once, as a machine out of memory would.
void FailNextAllocationOf(std::size_t bytes);

// Whether the failure asked for last has happened; asking for another resets it.
bool AllocationFailed();

}  // namespace brindal::testing

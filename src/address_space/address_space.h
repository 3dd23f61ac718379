#pragma once

#include <cstddef>

namespace brindal {

// Whether `bytes` of address space can be had now: reserved, without memory behind it, and
// given back at once. A few libraries that Brindal uses end the program, or free memory twice,
// when an allocation fails deep inside them; asking first keeps such a failure on Brindal's side.
bool AddressSpaceFree(std::size_t bytes);

}  // namespace brindal

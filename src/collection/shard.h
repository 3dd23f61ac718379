#pragma once

#include <cstdint>
#include <string_view>

namespace brindal::collection {

// One of `count` parts of a collection; `number` counts from 1.
struct Shard {
    std::uint64_t number = 1;
    std::uint64_t count = 1;
};

// The 64-bit FNV-1a hash of the bytes: the same on every machine.
std::uint64_t NameHash(std::string_view name);

// Whether the file of this name is in the shard: its name's hash, modulo the count, is one less
// than the shard's number.
bool InShard(std::string_view name, const Shard& shard);

}  // namespace brindal::collection

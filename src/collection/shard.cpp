/*
 * Places a name in a shard from its bytes alone, so separate runs agree without exchanging
 * anything.
 */
#include "collection/shard.h"

namespace brindal::collection {

std::uint64_t NameHash(std::string_view name) {
    std::uint64_t hash = 0xcbf29ce484222325u;
    for (const char c : name) {
        // Without the cast, bytes from 0x80 up would sign-extend where char is signed and change
        // the hash.
        hash ^= static_cast<unsigned char>(c);
        hash *= 0x100000001b3u;
    }
    return hash;
}

bool InShard(std::string_view name, const Shard& shard) {
    return NameHash(name) % shard.count == shard.number - 1;
}

}  // namespace brindal::collection

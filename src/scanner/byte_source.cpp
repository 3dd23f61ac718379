/*
 * Copies from the front of the remaining bytes and shrinks that view, so a used-up source returns
 * 0.
 */
#include "scanner/byte_source.h"

#include <algorithm>

namespace brindal::scanner {

std::optional<std::size_t> SpanSource::Fill(std::span<std::uint8_t> buffer) {
    const std::size_t count = std::min(buffer.size(), rest_.size());
    std::copy_n(rest_.begin(), count, buffer.begin());
    rest_ = rest_.subspan(count);
    return count;
}

}  // namespace brindal::scanner

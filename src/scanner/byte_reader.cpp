/*
 * Serves reads from the unread window between next_ and end_, whether it lies in the reader's own
 * buffer or in the caller's memory. Each read drains the window and calls Refill() once it is
 * empty. After an end or failure finished_ stays set, so every later refill is refused.
 */
#include "scanner/byte_reader.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace brindal::scanner {

ByteReader::ByteReader(ByteSource& source, ReadProgress progress)
    : source_(&source),
      progress_(std::move(progress)),
      buffer_(std::make_unique_for_overwrite<std::uint8_t[]>(kBufferSize)) {}

// finished_ starts true, so Refill() returns before touching the null source_; the bytes must
// outlive the reader.
ByteReader::ByteReader(std::span<const std::uint8_t> bytes)
    : source_(nullptr), next_(bytes.data()), end_(bytes.data() + bytes.size()), finished_(true) {}

bool ByteReader::ReadBytes(std::span<std::uint8_t> bytes) {
    while (!bytes.empty()) {
        if (next_ == end_ && !Refill()) {
            return false;
        }
        const auto count = std::min(bytes.size(), static_cast<std::size_t>(end_ - next_));
        std::memcpy(bytes.data(), next_, count);
        next_ += count;
        bytes = bytes.subspan(count);
    }
    return true;
}

bool ByteReader::SkipBytes(std::uint64_t count) {
    while (count != 0) {
        if (next_ == end_ && !Refill()) {
            return false;
        }
        // From an empty window and with full refills, skipping 100000 bytes takes 65536, then
        // 34464.
        const auto step = std::min<std::uint64_t>(count, static_cast<std::uint64_t>(end_ - next_));
        next_ += step;
        count -= step;
    }
    return true;
}

bool ByteReader::SkipPastMarker() {
    for (;;) {
        if (next_ != end_) {
            const auto* marker = static_cast<const std::uint8_t*>(
                std::memchr(next_, 0xFF, static_cast<std::size_t>(end_ - next_)));
            if (marker != nullptr) {
                next_ = marker + 1;
                return true;
            }
            next_ = end_;
        }
        if (!Refill()) {
            return false;
        }
    }
}

bool ByteReader::Refill() {
    if (finished_) {
        return false;
    }
    const auto count = source_->Fill({buffer_.get(), kBufferSize});
    if (!count || *count == 0) {
        // An empty optional is a failure, 0 a plain end; both stop the reading, but only the first
        // sets failed_.
        finished_ = true;
        failed_ = !count;
        return false;
    }
    next_ = buffer_.get();
    end_ = next_ + *count;
    if (progress_) {
        progress_();
    }
    return true;
}

}  // namespace brindal::scanner

#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>

#include "scanner/byte_source.h"

namespace brindal::scanner {

// Called each time another buffer's worth has been read, from inside the reading.
using ReadProgress = std::function<void()>;

// Hands the scan one byte at a time out of a buffer refilled from a ByteSource. It never asks the
// source for more once the source has reported its end or a failure, so nothing past the end is
// ever read.
class ByteReader {
  public:
    static constexpr std::size_t kBufferSize = 64 * 1024;

    explicit ByteReader(ByteSource& source, ReadProgress progress = {});

    // Hands out bytes already in memory, in place: there is nothing to refill.
    explicit ByteReader(std::span<const std::uint8_t> bytes);

    // Takes the next byte; false at the end (or after a failed read).
    bool ReadByte(std::uint8_t& byte) {
        if (next_ == end_ && !Refill()) {
            return false;
        }
        byte = *next_++;
        return true;
    }

    // Takes bytes.size() bytes; false when the end comes first (the bytes before it are taken).
    bool ReadBytes(std::span<std::uint8_t> bytes);

    // Takes `count` bytes without looking at them; false when the end comes first.
    bool SkipBytes(std::uint64_t count);

    // Takes every byte up to and including the next 0xFF; false when the end comes first. The
    // same as taking bytes one by one until a 0xFF, only without looking at each in turn.
    bool SkipPastMarker();

    // Whether reading stopped because the source failed rather than because it ended.
    bool Failed() const { return failed_; }

  private:
    bool Refill();

    ByteSource* source_;  // none for bytes in memory
    ReadProgress progress_;
    std::unique_ptr<std::uint8_t[]> buffer_;
    const std::uint8_t* next_ = nullptr;
    const std::uint8_t* end_ = nullptr;
    bool finished_ = false;
    bool failed_ = false;
};

}  // namespace brindal::scanner

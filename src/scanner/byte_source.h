#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace brindal::scanner {

// Where the scan's bytes come from: a file, or bytes already in memory. The reader asks for a
// buffer's worth at a time, so one virtual call is paid per buffer, not per byte.
class ByteSource {
  public:
    virtual ~ByteSource() = default;

    // Copies up to buffer.size() next bytes into buffer and returns how many; 0 means the end.
    // Returns nothing when the bytes could not be read.
    virtual std::optional<std::size_t> Fill(std::span<std::uint8_t> buffer) = 0;
};

// Bytes held by the caller, handed out in order.
class SpanSource final : public ByteSource {
  public:
    explicit SpanSource(std::span<const std::uint8_t> bytes) : rest_(bytes) {}

    std::optional<std::size_t> Fill(std::span<std::uint8_t> buffer) override;

  private:
    std::span<const std::uint8_t> rest_;
};

}  // namespace brindal::scanner

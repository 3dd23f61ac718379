#pragma once

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "listing/line_table.h"
#include "scanner/byte_source.h"
#include "scanner/examine.h"

namespace brindal::scanner::testing {

using Bytes = std::vector<std::uint8_t>;

inline Bytes operator+(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

inline Bytes Raw(std::string_view text) {
    return {text.begin(), text.end()};
}

// A 14-byte header of the given format and track count.
inline Bytes Header(std::uint8_t format, std::uint16_t tracks) {
    return Raw("MThd") + Bytes{0,
                               0,
                               0,
                               6,
                               0,
                               format,
                               static_cast<std::uint8_t>(tracks >> 8),
                               static_cast<std::uint8_t>(tracks & 0xFF),
                               0x01,
                               0xE0};
}

// A text meta event of the given type: marker, type, length byte, the bytes.
inline Bytes TextEvent(std::uint8_t type, std::string_view text) {
    return Bytes{0xFF, type, static_cast<std::uint8_t>(text.size())} + Raw(text);
}

inline Bytes Tempo(std::uint32_t tempo) {
    return {0xFF,
            0x51,
            0x03,
            static_cast<std::uint8_t>(tempo >> 16),
            static_cast<std::uint8_t>(tempo >> 8),
            static_cast<std::uint8_t>(tempo)};
}

// Hands out its bytes at most `chunk` at a time, so that every way an event can straddle two
// buffers gets exercised.
class ChunkedSource final : public ByteSource {
  public:
    ChunkedSource(const Bytes& bytes, std::size_t chunk) : bytes_(bytes), chunk_(chunk) {}

    std::optional<std::size_t> Fill(std::span<std::uint8_t> buffer) override {
        const std::size_t count = std::min({buffer.size(), chunk_, bytes_.size() - next_});
        std::copy_n(bytes_.begin() + static_cast<std::ptrdiff_t>(next_), count, buffer.begin());
        next_ += count;
        return count;
    }

  private:
    const Bytes& bytes_;
    std::size_t chunk_;
    std::size_t next_ = 0;
};

struct Listing {
    ScanVerdict verdict;
    std::vector<std::string> lines;
};

inline Listing ListingOf(const ScanReport& report, const listing::LineTable& table) {
    return {report.verdict, {table.Lines().begin(), table.Lines().end()}};
}

inline Listing Scan(const Bytes& bytes,
                    std::size_t chunk = std::numeric_limits<std::size_t>::max()) {
    ChunkedSource source(bytes, chunk);
    ScanState state;
    listing::LineTable table;
    const auto report = ExamineBytes(source, state, table);
    return ListingOf(report, table);
}

// The lines after the two header lines.
inline std::vector<std::string> EventLines(const Bytes& body, std::uint16_t tracks = 3) {
    auto lines = Scan(Header(1, tracks) + body).lines;
    lines.erase(lines.begin(), lines.begin() + std::min<std::ptrdiff_t>(2, std::ssize(lines)));
    return lines;
}

}  // namespace brindal::scanner::testing

#pragma once

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "listing/line_table.h"
#include "scanner/byte_source.h"
#include "scanner/examine.h"
#include "tests/support/midi_bytes.h"

namespace brindal::scanner::testing {

// The file's bytes are built with the tests' one MIDI builder.
using namespace brindal::testing;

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
inline std::vector<std::string> EventLines(
    const Bytes& body, std::uint16_t tracks = 3,
    std::size_t chunk = std::numeric_limits<std::size_t>::max()) {
    auto lines = Scan(Header(1, tracks) + body, chunk).lines;
    lines.erase(lines.begin(), lines.begin() + std::min<std::ptrdiff_t>(2, std::ssize(lines)));
    return lines;
}

}  // namespace brindal::scanner::testing

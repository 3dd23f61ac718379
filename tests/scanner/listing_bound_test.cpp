// How the scan ends when the listing cannot take every line: at the listing's bounds, and when
// memory runs out.
#include <gtest/gtest.h>

#include <new>
#include <string>
#include <vector>

#include "scan_support.h"

namespace brindal::scanner {
namespace {

using testing::Bytes;
using testing::operator+;
using testing::ChunkedSource;
using testing::Header;
using testing::TextEvent;

// Counts what the scan took from a source handing out `chunk` bytes at a time.
class CountingSource final : public ByteSource {
  public:
    CountingSource(const Bytes& bytes, std::size_t chunk) : inner_(bytes, chunk) {}
    std::optional<std::size_t> Fill(std::span<std::uint8_t> buffer) override {
        const auto count = inner_.Fill(buffer);
        taken += count.value_or(0);
        return count;
    }
    std::size_t taken = 0;

  private:
    ChunkedSource inner_;
};

constexpr std::size_t kChunk = 16;

// A header, then ten distinct texts of 20 bytes each.
Bytes TenTexts() {
    Bytes file = Header(0, 1);
    for (int i = 0; i < 10; ++i) {
        file = file + TextEvent(1, "text number " + std::to_string(10000000 + i));
    }
    return file;
}

TEST(ListingBound, TheScanStopsReadingAtTheLineThatDoesNotFit) {
    const Bytes file = TenTexts();
    CountingSource source(file, kChunk);
    ScanState state;
    listing::LineTable lines({5, 1000});
    const ScanReport report = ExamineBytes(source, state, lines);

    EXPECT_EQ(report.verdict, ScanVerdict::Accepted);
    EXPECT_EQ(report.end, ListingEnd::AtBound);
    // The two header lines, the title and two more texts; the sixth line was refused.
    const std::vector<std::string> listed(lines.Lines().begin(), lines.Lines().end());
    EXPECT_EQ(listed, (std::vector<std::string>{"File Format = 0  [Midi 0] ", "Total Tracks =  0 ",
                                                "Title: text number 10000000  ",
                                                "Other info: text number 10000001  ",
                                                "Other info: text number 10000002  "}));
    // Nothing past the fourth text event was asked for, beyond the chunk it ends in.
    const std::size_t fourthTextEnd = 14 + 4 * 23;
    EXPECT_LE(source.taken, fourthTextEnd + kChunk);
}

TEST(ListingBound, AFileThatFitsExactlyIsListedWhole) {
    const Bytes file = TenTexts();
    CountingSource source(file, kChunk);
    ScanState state;
    listing::LineTable lines({12, 1000});
    const ScanReport report = ExamineBytes(source, state, lines);
    EXPECT_EQ(report.end, ListingEnd::Whole);
    EXPECT_EQ(lines.LineCount(), 12u);
    EXPECT_EQ(source.taken, file.size());
}

TEST(ListingBound, ProgressIsToldOfEveryBufferRead) {
    const Bytes file = TenTexts();
    CountingSource source(file, kChunk);
    ScanState state;
    listing::LineTable lines;
    int reads = 0;
    ExamineBytes(source, state, lines, [&reads] { ++reads; });
    EXPECT_EQ(reads, static_cast<int>((file.size() + kChunk - 1) / kChunk));
}

TEST(ListingBound, MemoryRunningOutEndsTheScanWithTheLinesSoFar) {
    const Bytes file = TenTexts();
    CountingSource source(file, kChunk);
    ScanState state;
    listing::LineTable lines;
    // The fifth buffer cannot be had, partway through the third text: by then the title and one
    // more text are listed.
    int reads = 0;
    const ScanReport report = ExamineBytes(source, state, lines, [&reads] {
        if (++reads == 5) {
            throw std::bad_alloc();
        }
    });
    EXPECT_EQ(report.verdict, ScanVerdict::Accepted);
    EXPECT_EQ(report.end, ListingEnd::OutOfMemory);
    EXPECT_EQ(lines.LineCount(), 4u);
    EXPECT_EQ(lines.Line(3), "Other info: text number 10000001  ");
    EXPECT_EQ(source.taken, 5 * kChunk);
}

TEST(ListingBound, MemoryRunningOutBeforeTheHeaderMakesTheFileUnreadable) {
    const Bytes file = TenTexts();
    CountingSource source(file, kChunk);
    ScanState state;
    listing::LineTable lines;
    const ScanReport report = ExamineBytes(source, state, lines, [] { throw std::bad_alloc(); });
    EXPECT_EQ(report.verdict, ScanVerdict::Unreadable);
    EXPECT_EQ(report.reason, "There is not enough memory to scan the file.");
    EXPECT_EQ(lines.LineCount(), 0u);
}

}  // namespace
}  // namespace brindal::scanner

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

// One scan of TenTexts(), read kChunk bytes at a time.
struct TenTextScan {
    explicit TenTextScan(listing::ListingBounds bounds, const ReadProgress& progress = {})
        : lines(bounds), report(ExamineBytes(source, state, lines, progress)) {}

    const Bytes file = TenTexts();
    CountingSource source{file, kChunk};
    ScanState state;
    listing::LineTable lines;
    ScanReport report;
};

TEST(ListingBound, TheScanStopsReadingAtTheLineThatDoesNotFit) {
    const TenTextScan scan({5, 1000});
    EXPECT_EQ(scan.report.verdict, ScanVerdict::Accepted);
    EXPECT_EQ(scan.report.end, ListingEnd::AtBound);
    // The two header lines, the title and two more texts; the sixth line was refused.
    const std::vector<std::string> listed(scan.lines.Lines().begin(), scan.lines.Lines().end());
    EXPECT_EQ(listed, (std::vector<std::string>{"File Format = 0  [Midi 0] ", "Total Tracks =  0 ",
                                                "Title: text number 10000000  ",
                                                "Other info: text number 10000001  ",
                                                "Other info: text number 10000002  "}));
    // Nothing past the fourth text event was asked for, beyond the chunk it ends in.
    const std::size_t fourthTextEnd = 14 + 4 * 23;
    EXPECT_LE(scan.source.taken, fourthTextEnd + kChunk);
}

TEST(ListingBound, AFileThatFitsExactlyIsListedWhole) {
    const TenTextScan scan({12, 1000});
    EXPECT_EQ(scan.report.end, ListingEnd::Whole);
    EXPECT_EQ(scan.lines.LineCount(), 12u);
    EXPECT_EQ(scan.source.taken, scan.file.size());
}

TEST(ListingBound, ProgressIsToldOfEveryBufferRead) {
    int reads = 0;
    const TenTextScan scan({}, [&reads] { ++reads; });
    EXPECT_EQ(reads, static_cast<int>((scan.file.size() + kChunk - 1) / kChunk));
}

TEST(ListingBound, MemoryRunningOutEndsTheScanWithTheLinesSoFar) {
    // The fifth buffer cannot be had, partway through the third text: by then the title and one
    // more text are listed.
    int reads = 0;
    const TenTextScan scan({}, [&reads] {
        if (++reads == 5) {
            throw std::bad_alloc();
        }
    });
    EXPECT_EQ(scan.report.verdict, ScanVerdict::Accepted);
    EXPECT_EQ(scan.report.end, ListingEnd::OutOfMemory);
    EXPECT_EQ(scan.lines.LineCount(), 4u);
    EXPECT_EQ(scan.lines.Line(3), "Other info: text number 10000001  ");
    EXPECT_EQ(scan.source.taken, 5 * kChunk);
}

TEST(ListingBound, MemoryRunningOutBeforeTheHeaderMakesTheFileUnreadable) {
    const TenTextScan scan({}, [] { throw std::bad_alloc(); });
    EXPECT_EQ(scan.report.verdict, ScanVerdict::Unreadable);
    EXPECT_EQ(scan.report.reason, "There is not enough memory to scan the file.");
    EXPECT_EQ(scan.lines.LineCount(), 0u);
}

}  // namespace
}  // namespace brindal::scanner

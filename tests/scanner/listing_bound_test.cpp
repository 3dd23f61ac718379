// How the scan ends when the listing cannot take every line: at the listing's bounds, and when
// memory runs out.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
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

// A header and a text, the first `filled` bytes of which are there (each an 'x'), then `tail`.
class LongTextSource final : public ByteSource {
  public:
    LongTextSource(const Bytes& length, std::uint64_t filled, const Bytes& tail)
        : head_(Header(0, 1) + TextEvent(1, "Song") + Bytes{0xFF, 0x01} + length),
          filled_(filled),
          tail_(tail) {}

    std::optional<std::size_t> Fill(std::span<std::uint8_t> buffer) override {
        std::size_t count = 0;
        if (taken < head_.size()) {
            count = std::min(buffer.size(), head_.size() - taken);
            std::copy_n(head_.begin() + static_cast<std::ptrdiff_t>(taken), count, buffer.begin());
        } else if (taken < head_.size() + filled_) {
            count = static_cast<std::size_t>(
                std::min<std::uint64_t>(buffer.size(), head_.size() + filled_ - taken));
            std::fill_n(buffer.begin(), count, std::uint8_t{'x'});
        } else {
            const std::size_t at = static_cast<std::size_t>(taken - head_.size() - filled_);
            count = std::min(buffer.size(), tail_.size() - at);
            std::copy_n(tail_.begin() + static_cast<std::ptrdiff_t>(at), count, buffer.begin());
        }
        taken += count;
        return count;
    }

    // Where the text ends in the file.
    std::uint64_t TextEnd(std::uint64_t size) const { return head_.size() + size; }

    std::uint64_t taken = 0;

  private:
    Bytes head_;
    std::uint64_t filled_;
    Bytes tail_;
};

TEST(ListingBound, ATextPastTheTextBoundFillsTheListingAtItsLine) {
    const listing::ListingBounds bounds{100, 1000};
    const Bytes next = TextEvent(3, "Next");
    // The header lines and the title take 57 of the 1000 bytes; the long text is other info,
    // a line 14 bytes longer than the text.
    const struct {
        const char* what;
        Bytes length;
        std::uint64_t size;    // the text's length
        std::uint64_t filled;  // how much of it the file holds
        ListingEnd end;
        std::size_t lines;  // listed in all
    } cases[] = {
        {"one that fits, and the next text too, exactly",
         {0x87, 0x0F},
         911,
         911,
         ListingEnd::Whole,
         5},
        {"one byte longer than the room left", {0x87, 0x22}, 930, 930, ListingEnd::AtBound, 3},
        {"the largest text there is",
         {0xFF, 0xFF, 0xFF, 0x7F},
         268'435'455,
         268'435'455,
         ListingEnd::AtBound,
         3},
        {"the largest, cut by the file's end: nothing more is listed",
         {0xFF, 0xFF, 0xFF, 0x7F},
         268'435'455,
         5000,
         ListingEnd::Whole,
         3},
    };
    for (const auto& c : cases) {
        LongTextSource source(c.length, c.filled, c.filled == c.size ? next : Bytes{});
        ScanState state;
        listing::LineTable lines(bounds);
        const auto report = ExamineBytes(source, state, lines);
        EXPECT_EQ(report.end, c.end) << c.what;
        // The header lines, the title, and then the long text only where it fits.
        EXPECT_EQ(lines.LineCount(), c.lines) << c.what;
        EXPECT_EQ(lines.Line(2), "Title: Song  ") << c.what;
        if (c.lines == 5) {
            EXPECT_EQ(lines.Line(3), "Other info: " + std::string(911, 'x') + "  ");
        }
        // The text was read to its end, or the file's, and nothing after it.
        EXPECT_GE(source.taken, source.TextEnd(c.filled)) << c.what;
        if (c.end == ListingEnd::AtBound) {
            EXPECT_LE(source.taken, source.TextEnd(c.filled) + ByteReader::kBufferSize) << c.what;
        }
    }
}

TEST(ListingBound, MemoryRunningOutBeforeTheHeaderMakesTheFileUnreadable) {
    const TenTextScan scan({}, [] { throw std::bad_alloc(); });
    EXPECT_EQ(scan.report.verdict, ScanVerdict::Unreadable);
    EXPECT_EQ(scan.report.reason, "There is not enough memory to scan the file.");
    EXPECT_EQ(scan.lines.LineCount(), 0u);
}

}  // namespace
}  // namespace brindal::scanner

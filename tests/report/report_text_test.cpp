// The sentences said of a scan: the file that could not be read, with its name's own bytes, and
// each way a listing can stop short, with its bounds in the units a reader takes in.
#include "report/report_text.h"

#include <gtest/gtest.h>

#include <string>

namespace brindal::report {
namespace {

// A listing of `count` distinct lines of three bytes each.
listing::LineTable Listing(listing::ListingBounds bounds, int count) {
    listing::LineTable lines(bounds);
    lines.StartListing();
    for (int i = 0; i < count; ++i) {
        lines.SetTrue(std::to_string(100 + i));
    }
    return lines;
}

TEST(ReportTextTest, AFileNotScannedIsNamedWithItsOwnBytesAndTheReasonOnALineOfItsOwn) {
    scanner::ScanReport unreadable;
    unreadable.verdict = scanner::ScanVerdict::Unreadable;
    unreadable.reason = "The file does not exist.";
    EXPECT_EQ(UnscannedFileText(unreadable, "caf\xe9.mid"),
              "Could not read the file \"caf\xe9.mid\".\nThe file does not exist.");

    scanner::ScanReport refused;
    refused.verdict = scanner::ScanVerdict::HeaderRefused;
    EXPECT_EQ(UnscannedFileText(refused, "song.mid"),
              "Non .MID file or corrupted file\nBad File Mode");
    // A command line says the same on one line.
    EXPECT_EQ(NotMidiLine(), "Non .MID file or corrupted file: Bad File Mode");
}

TEST(ReportTextTest, EachWayAListingStopsShortIsToldWithItsCount) {
    const listing::LineTable byLines = Listing({.lines = 2, .textBytes = 1000}, 3);
    EXPECT_EQ(CutListingText(scanner::ListingEnd::AtBound, byLines, byLines.LineCount()),
              "The list stops here: it holds 2 lines, as many as one listing may. The rest of the "
              "file was not scanned.");

    const listing::LineTable byText = Listing({.lines = 100, .textBytes = 7}, 3);
    ASSERT_TRUE(byText.TextFull());
    EXPECT_EQ(CutListingText(scanner::ListingEnd::AtBound, byText, byText.LineCount()),
              "The list stops here: its lines hold 7 bytes of text, as much as one listing may. "
              "It holds 2 lines. The rest of the file was not scanned.");

    const listing::LineTable some = Listing({}, 4);
    EXPECT_EQ(CutListingText(scanner::ListingEnd::AtByteBound, some, some.LineCount()),
              "The list stops here: one scan reads the first 1 GiB of a file, and this file is "
              "larger. The list holds 4 lines.");
    // A window with room for fewer rows than the table found says how many it shows.
    EXPECT_EQ(CutListingText(scanner::ListingEnd::OutOfMemory, some, 3),
              "There was not enough memory to list the whole file. The list stops here: it holds "
              "3 lines.");
}

TEST(ReportTextTest, ABoundIsGivenInWholeGibibytesOrMebibytesWhereItIsOne) {
    EXPECT_EQ(SizeText(std::uint64_t{3} << 30), "3 GiB");
    EXPECT_EQ(SizeText(std::uint64_t{64} << 20), "64 MiB");
    EXPECT_EQ(SizeText((std::uint64_t{1} << 30) + (std::uint64_t{1} << 20)), "1025 MiB");
    EXPECT_EQ(SizeText((std::uint64_t{1} << 20) + 1), "1048577 bytes");
    EXPECT_EQ(SizeText(0), "0 bytes");
}

TEST(ReportTextTest, OnlyACarriageReturnBeforeALineFeedIsDropped) {
    EXPECT_EQ(MessageText("one\r\ntwo\rthree\n\r"), "one\ntwo\rthree\n\r");
}

}  // namespace
}  // namespace brindal::report

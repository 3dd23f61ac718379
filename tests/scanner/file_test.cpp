// Scanning real files: what cannot be opened or is not a regular file, and a file larger than
// the reader's buffer.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "scanner/byte_reader.h"
#include "tests/scanner/scan_support.h"
#include "tests/support/not_on_windows.h"
#include "tests/support/temp_folder.h"
#ifndef _WIN32
#include "tests/support/as_unprivileged_user.h"
#endif

namespace brindal::scanner::testing {
namespace {

namespace fs = std::filesystem;

class ScanFile : public ::testing::Test {
  protected:
    fs::path Write(const std::string& name, const Bytes& bytes) {
        return folder_.Write(name, bytes);
    }

    ScanReport ScanPath(const fs::path& path) {
        // A scan of a good file first, so that a refusal must also clear what was listed.
        const fs::path good = Write("good.mid", Header(1, 2) + TextEvent(0x03, "Song"));
        ExamineMidifile(good, state_, table_);
        EXPECT_EQ(table_.LineCount(), 3u);
        return ExamineMidifile(path, state_, table_);
    }

    void ExpectUnreadable(const fs::path& path, const std::string& reason) {
        const auto report = ScanPath(path);
        EXPECT_EQ(report.verdict, ScanVerdict::Unreadable) << path;
        EXPECT_EQ(report.reason, reason) << path;
        EXPECT_EQ(table_.LineCount(), 0u) << path;
    }

    brindal::testing::TempFolder folder_;
    const fs::path dir_ = folder_.Path();
    ScanState state_;
    listing::LineTable table_;
};

TEST_F(ScanFile, MissingFileIsReportedAndNotCreated) {
    const fs::path missing = dir_ / "missing.mid";
    ExpectUnreadable(missing, "The file does not exist.");
    EXPECT_FALSE(fs::exists(fs::symlink_status(missing)));
    ExpectUnreadable(dir_ / "nowhere" / "x.mid", "The file does not exist.");
    ExpectUnreadable("", "The file does not exist.");
}

TEST_F(ScanFile, NonRegularFilesAreRefusedWithoutBlocking) {
    const std::string folder = "The path names a folder, not a file.";
    const std::string special = "The path names a device, pipe or socket, not a regular file.";
    ExpectUnreadable(dir_, folder);

    // No writer ever opens this FIFO: opening it must neither block nor read.
    ExpectUnreadable(folder_.MakeFifo("pipe.mid"), special);

#ifdef _WIN32
    ExpectUnreadable("NUL", special);
#else
    ExpectUnreadable("/dev/null", special);
#endif
}

TEST_F(ScanFile, LinksToWhatIsNoRegularFileAreRefused) {
#ifdef _WIN32
    GTEST_SKIP() << brindal::testing::kNoLinksOnWindows;
#endif
    ExpectUnreadable(folder_.MakeLink("folder-link", dir_), "The path names a folder, not a file.");
    ExpectUnreadable(folder_.MakeLink("zero.mid", "/dev/zero"),
                     "The path names a device, pipe or socket, not a regular file.");
}

TEST_F(ScanFile, ALinkToARegularFileIsFollowed) {
#ifdef _WIN32
    GTEST_SKIP() << brindal::testing::kNoLinksOnWindows;
#endif
    const fs::path target = Write("real.mid", Header(0, 1));
    EXPECT_EQ(ScanPath(folder_.MakeLink("link.mid", target)).verdict, ScanVerdict::Accepted);
    EXPECT_EQ(table_.LineCount(), 2u);
}

TEST_F(ScanFile, UnpermittedFileIsReported) {
#ifdef _WIN32
    GTEST_SKIP() << brindal::testing::kNoOtherUserOnWindows;
#else
    constexpr std::string_view kDenied = "Permission to read the file was denied.";
    const fs::path locked = Write("locked.mid", Header(0, 1));
    fs::permissions(locked, fs::perms::none);
    // A folder that may not be searched hides even a readable file.
    fs::create_directory(dir_ / "closed");
    const fs::path hidden = Write("closed/hidden.mid", Header(0, 1));
    fs::permissions(dir_ / "closed", fs::perms::none);
    // The files' own folder is open to everyone, so that only their permissions stand in the way.
    folder_.LetEveryoneThrough();

    const auto deniedWithNothingListed = [&](const fs::path& path) {
        const auto report = ExamineMidifile(path, state_, table_);
        return report.verdict == ScanVerdict::Unreadable && report.reason == kDenied &&
               table_.LineCount() == 0;
    };
    EXPECT_TRUE(
        brindal::testing::AsUnprivilegedUser([&] { return deniedWithNothingListed(locked); }));
    EXPECT_TRUE(
        brindal::testing::AsUnprivilegedUser([&] { return deniedWithNothingListed(hidden); }));
    // And the same files are read by whoever may read them.
    fs::permissions(locked, fs::perms::owner_read | fs::perms::others_read);
    EXPECT_TRUE(brindal::testing::AsUnprivilegedUser(
        [&] { return ExamineMidifile(locked, state_, table_).verdict == ScanVerdict::Accepted; }));
#endif
}

TEST_F(ScanFile, EmptyAndShortFilesAreRefusedAsNotMidi) {
    for (const Bytes& bytes : {Bytes{}, Raw("MThd") + Bytes{0, 0, 0, 6, 0}}) {
        const auto report = ScanPath(Write("short.mid", bytes));
        EXPECT_EQ(report.verdict, ScanVerdict::HeaderRefused);
        EXPECT_EQ(table_.LineCount(), 0u);
    }
}

// The check of a file from outside the dialog gives the scan's own verdict on each file, without
// listing or reading more than the header.
TEST_F(ScanFile, TheCheckBeforeAnyScanGivesTheScansVerdict) {
    const std::string special = "The path names a device, pipe or socket, not a regular file.";
    struct Case {
        const char* what;
        fs::path file;
        ScanVerdict verdict;
        std::string reason;
    };
    const std::vector<Case> cases = {
        {"a MIDI file", Write("song.mid", Header(1, 2)), ScanVerdict::Accepted, ""},
        {"a header and no more", Write("bare.mid", Header(0, 1)), ScanVerdict::Accepted, ""},
        {"text", Write("notes.mid", Raw("Not a MIDI file at all")), ScanVerdict::HeaderRefused, ""},
        {"a short file", Write("short.mid", Raw("MThd")), ScanVerdict::HeaderRefused, ""},
        {"a missing file", dir_ / "missing.mid", ScanVerdict::Unreadable,
         "The file does not exist."},
        {"a folder", dir_, ScanVerdict::Unreadable, "The path names a folder, not a file."},
        {"a FIFO", folder_.MakeFifo("pipe.mid"), ScanVerdict::Unreadable, special},
#ifndef _WIN32
        {"an endless device", "/dev/zero", ScanVerdict::Unreadable, special},
#endif
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ScanReport report = CheckMidifile(c.file);
        EXPECT_EQ(report.verdict, c.verdict);
        EXPECT_EQ(report.reason, c.reason);
    }
}

TEST_F(ScanFile, EventsAcrossBufferBoundariesAreFound) {
    // Events placed so that the marker, the type, the length or the data fall on either side of
    // the reader's buffer boundaries; the file is not a multiple of the buffer size.
    const Bytes header = Header(1, 9);
    Bytes file = header;
    std::vector<std::string> expected = {"File Format = 1  [Midi 1] ", "Total Tracks =  8 "};
    const std::size_t buffer = ByteReader::kBufferSize;
    // The marker, type, length byte or first letter is the last byte of a buffer.
    const std::size_t before[] = {1, 2, 3, 4, 8};
    for (std::size_t n = 0; n < std::size(before); ++n) {
        const std::string text = "Name" + std::to_string(n);
        file.resize((n + 1) * buffer - before[n], 0x40);
        file = file + TextEvent(0x03, text);
        expected.push_back(n == 0 ? "Title: " + text + "  " : "Other info: " + text + "  ");
    }
    file.resize(6 * buffer + 17, 0x40);
    file.back() = 0xFF;
    const auto report = ScanPath(Write("big.mid", file));
    EXPECT_EQ(report.verdict, ScanVerdict::Accepted);
    EXPECT_EQ(ListingOf(report, table_).lines, expected);
}

}  // namespace
}  // namespace brindal::scanner::testing

// Files that would list more than one listing holds, through the real window and the real
// scanner: the box that says where the list stops, the memory a scan takes, an allocation that
// fails during a scan, and the busy pointer of a long scan.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <QClipboard>
#include <QCursor>
#include <QGuiApplication>
#include <QString>
#include <QStringList>
#include <QTest>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>

#include "tests/support/midi_bytes.h"
#include "tests/support/qstring_printer.h"
#include "tests/support/resident_memory.h"
#include "tests/support/window_driver.h"
#include "tests/window/failing_new.h"
#include "window/busy_pointer.h"

namespace brindal::window {
namespace {

namespace fs = std::filesystem;
using testing::AddressSpaceBytes;
using testing::Bytes;
using testing::Memory;
using testing::ReadMemory;
using testing::ResetPeakMemory;

// The `i`th of a run of distinct texts, all `length` characters long.
std::string DistinctText(int i, std::size_t length = 8) {
    std::string text = std::to_string(i);
    text.insert(0, length - text.size(), '0');
    return text;
}

// What the list shows for a file of distinct texts, up to line `count`.
QStringList DistinctLines(int count, std::size_t length = 8) {
    QStringList lines{"File Format = 0  [Midi 0] ", "Total Tracks =  0 "};
    for (int i = 0; lines.size() < count; ++i) {
        lines << QString::fromStdString((i == 0 ? "Title: " : "Other info: ") +
                                        DistinctText(i, length) + "  ");
    }
    return lines;
}

void Put(std::ofstream& file, const Bytes& bytes) {
    file.write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
}

constexpr long kMiB = 1024;  // in KiB

// The real window, with the usual bounds unless told, playing through a fake media service.
class LongListing : public ::testing::Test, protected testing::WindowDriver<> {
  protected:
    explicit LongListing(listing::ListingBounds bounds = {}) : WindowDriver(bounds) {}

    // Writes `name` in the folder: a header, then the text events of `texts`, a piece at a
    // time, so that the test never holds a large file whole.
    template <typename Texts>
    fs::path WriteTexts(const fs::path& name, int count, Texts texts) {
        const fs::path path = folder.Path() / name;
        std::ofstream file(path, std::ios::binary);
        Put(file, testing::Header(0, 1, 0x60));
        for (int i = 0; i < count; ++i) {
            Put(file, texts(i));
        }
        return path;
    }
    // A header and `count` distinct texts.
    fs::path WriteDistinctTexts(const fs::path& name, int count, std::size_t length = 8) {
        return WriteTexts(name, count, [length](int i) {
            return testing::TextEvent(0x01, DistinctText(i, length));
        });
    }

    // "Get file" answered with `file`, then "Midi file", so that "Scan File" is available.
    void ChooseAndPlay(const fs::path& file) {
        GetFile(file);
        Click("FileGet");
    }

    int Rows() { return List()->model()->rowCount(); }
};

QString StopsAt(int lines) {
    return QStringLiteral(
               "The list stops here: it holds %1 lines, as many as one listing may. The rest of "
               "the file was not scanned.")
        .arg(lines);
}

QString StopsAtText(int lines, const QString& text) {
    return QStringLiteral(
               "The list stops here: its lines hold %1 of text, as much as one listing may. It "
               "holds %2 lines. The rest of the file was not scanned.")
        .arg(text)
        .arg(lines);
}

struct SmallBound {
    const char* name;
    listing::ListingBounds bounds;
    // What the box says for the seven lines.
    QString box;
};

void PrintTo(const SmallBound& bound, std::ostream* os) {
    *os << bound.name;
}

class SmallBounds : public ::testing::WithParamInterface<SmallBound>, public LongListing {
  protected:
    SmallBounds() : LongListing(GetParam().bounds) {}
};

// Ten texts make twelve lines; each bound lets seven of them in.
TEST_P(SmallBounds, TheBoxSaysWhereTheListStopsAndTheLinesBeforeItStay) {
    ChooseAndPlay(WriteDistinctTexts("ten.mid", 10));
    Click("FileScan");

    EXPECT_EQ(ListItems(), DistinctLines(7));
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].title, "Brindal");
    EXPECT_EQ(messages.shown[0].text, GetParam().box);
    // The file is a good one: it can still be played.
    EXPECT_EQ(States(), "-+++");

    Click("FileScan");
    EXPECT_EQ(messages.shown.size(), 1u) << "a second click scans nothing";

    // A file within the bounds is listed whole, with no box.
    ChooseAndPlay(WriteDistinctTexts("five.mid", 5));
    Click("FileScan");
    EXPECT_EQ(ListItems(), DistinctLines(7));
    EXPECT_EQ(messages.shown.size(), 1u);
}

// "File Format = 0  [Midi 0] " and "Total Tracks =  0 " are 44 bytes, the title line 17 and
// each other line 22: seven lines are 149 bytes, eight 171.
INSTANTIATE_TEST_SUITE_P(
    Bounds, SmallBounds,
    ::testing::Values(SmallBound{"lines", {7, 10'000}, StopsAt(7)},
                      SmallBound{"text", {100, 149}, StopsAtText(7, "149 bytes")},
                      SmallBound{
                          "text_short_of_the_eighth", {100, 170}, StopsAtText(7, "170 bytes")}),
    [](const auto& info) { return std::string(info.param.name); });

// Past the usual bounds, through the real window: the line bound with short texts, the text
// bound with long ones. Memory stays well within 200 MB above what the window used before.
struct BigFile {
    const char* name;
    int texts;
    std::size_t length;
    bool text_bound;  // the text bound ends it, not the line bound
};

void PrintTo(const BigFile& file, std::ostream* os) {
    *os << file.name;
}

class PastTheUsualBounds : public LongListing, public ::testing::WithParamInterface<BigFile> {};

TEST_P(PastTheUsualBounds, StopsAtTheBoundWithMemoryWithinIt) {
    ChooseAndPlay(WriteDistinctTexts("big.mid", GetParam().texts, GetParam().length));
    ResetPeakMemory();
    const Memory before = ReadMemory();
    Click("FileScan");
    const Memory after = ReadMemory();
    std::cout << GetParam().name << ": " << Rows() << " lines, resident " << before.now / kMiB
              << " MiB before, peak " << after.peak / kMiB << " MiB, " << after.now / kMiB
              << " MiB after\n";

    const listing::ListingBounds usual;
    const int rows = Rows();
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text,
              GetParam().text_bound ? StopsAtText(rows, "64 MiB") : StopsAt(rows));
    EXPECT_LE(static_cast<std::size_t>(rows), usual.lines);
    // Row by row, so that the test itself holds no copy of the listing.
    std::size_t textBytes = 0;
    for (int row = 0; row < rows; ++row) {
        textBytes += static_cast<std::size_t>(Row(row).size());
    }
    // The next line would have passed one of the bounds.
    const std::size_t lineLength = 12 + GetParam().length + 2;
    EXPECT_TRUE(static_cast<std::size_t>(rows) == usual.lines ||
                textBytes + lineLength > usual.textBytes);
    EXPECT_LE(textBytes, usual.textBytes);
    EXPECT_EQ(
        Row(rows - 1),
        QString::fromStdString("Other info: " + DistinctText(rows - 3, GetParam().length) + "  "));
    EXPECT_LT(after.peak - before.now, 200 * kMiB);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr) << "the busy pointer is gone";

    // "Get file", even cancelled, begins a new listing and gives the memory back.
    GetFile(std::nullopt);
    const Memory cleared = ReadMemory();
    std::cout << "after Get file: resident " << cleared.now / kMiB << " MiB\n";
    EXPECT_EQ(Rows(), 0);
#if !defined(__SANITIZE_ADDRESS__)  // the sanitizer holds on to freed memory for a while
    EXPECT_LT(cleared.now - before.now, 16 * kMiB);
#endif
}

INSTANTIATE_TEST_SUITE_P(Files, PastTheUsualBounds,
                         ::testing::Values(BigFile{"million_lines", 1'100'000, 8, false},
                                           BigFile{"text_bytes", 300'000, 240, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// A file that grew after it was played, to a sparse 64 GiB: the scan reads its first GiB, lists
// what it holds and says where and why it stopped, in about a second rather than the minutes
// the whole would take.
TEST_F(LongListing, AFileGrownPastTheByteBoundIsScannedUpToIt) {
    const fs::path file = WriteDistinctTexts("grows.mid", 3);
    ChooseAndPlay(file);
    fs::resize_file(file, std::uintmax_t{64} << 30);
    const auto start = std::chrono::steady_clock::now();
    Click("FileScan");
    std::cout << "64 GiB sparse: scanned in "
              << std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count()
              << " s\n";
    fs::resize_file(file, 0);

    EXPECT_EQ(ListItems(), DistinctLines(5));
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text,
              QStringLiteral("The list stops here: one scan reads the first 1 GiB of a file, and "
                             "this file is larger. The list holds 5 lines."));
    EXPECT_EQ(States(), "-+++");
}

// Ctrl+A and Ctrl+C on a list of `texts` rows of 240 characters, with what the clipboard held
// before left as it was unless the copy took place.
class CopyingAListing : public LongListing {
  protected:
    void ListAndSelectAll(int texts) {
        ChooseAndPlay(WriteDistinctTexts("wide.mid", texts, 240));
        Click("FileScan");
        ASSERT_TRUE(messages.shown.empty());
        QGuiApplication::clipboard()->setText(QStringLiteral("before"));
        List()->setFocus();
        QTest::keyClick(List(), Qt::Key_A, Qt::ControlModifier);
    }
    void PressCopy() { QTest::keyClick(List(), Qt::Key_C, Qt::ControlModifier); }
    // PressCopy with an address space of only `megabytes` beyond what the process holds.
    void PressCopyWithRoomFor(std::uint64_t megabytes) {
        rlimit before{};
        ASSERT_EQ(getrlimit(RLIMIT_AS, &before), 0);
        rlimit tight = before;
        tight.rlim_cur = static_cast<rlim_t>(AddressSpaceBytes() + (megabytes << 20));
        ASSERT_EQ(setrlimit(RLIMIT_AS, &tight), 0);
        PressCopy();
        setrlimit(RLIMIT_AS, &before);
    }
};

TEST_F(CopyingAListing, ASelectionAboveTheCopyLimitIsRefusedWithABox) {
    ListAndSelectAll(80'000);  // some 20 MB of line text
    PressCopy();
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text,
              "The selection is too large to copy: its rows hold 20 MiB of text, and one copy "
              "takes at most 16 MiB. Select fewer rows.");
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "before");

    // Within the limit the copy is whole.
    List()->selectionModel()->clear();
    QTest::keyClick(List(), Qt::Key_Home, Qt::ControlModifier);
    QTest::keyClick(List(), Qt::Key_Down, Qt::ShiftModifier);
    PressCopy();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), Row(0) + "\n" + Row(1));
    EXPECT_EQ(messages.shown.size(), 1u);
}

#if !defined(__SANITIZE_ADDRESS__)  // the sanitizer's shadow memory rules out a small address space
// The copy's text is Qt's own allocation, made through malloc: only a smaller address space
// makes it fail.
TEST_F(CopyingAListing, ACopyThatRunsOutOfMemoryIsReportedAndTheWindowGoesOn) {
    ListAndSelectAll(50'000);  // some 12 MB of line text: a copy of 24 MB
    ASSERT_NO_FATAL_FAILURE(PressCopyWithRoomFor(8));

    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text, "There was not enough memory to finish the command.");
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "before");
    // The window goes on, and with room the same copy works.
    PressCopy();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), ListItems().join('\n'));
}

// Room enough to build the copy, 24 MB, but not for the clipboard to hand it to the programs
// that paste it, which convert it once more: the copy is refused rather than offered for a
// conversion that would run out of memory, and hand over part of it.
TEST_F(CopyingAListing, ACopyWithoutRoomToHandItOverIsRefused) {
    ListAndSelectAll(50'000);
    ASSERT_NO_FATAL_FAILURE(PressCopyWithRoomFor(56));

    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text, "There was not enough memory to finish the command.");
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "before");
}
#endif

#if !defined(__SANITIZE_ADDRESS__)  // the sanitizer's shadow memory rules out a small address space
// Qt's list cannot lay out its rows without the memory for it, and fails with a crash rather than
// an exception. With little address space left after the scan, the window shows the rows it has
// room for and says so in a box, or shows them all with the bound's box.
TEST_F(LongListing, AMillionLinesWithLittleMemoryLeftAreListedOrTheBoxSaysHowMany) {
    const fs::path file = WriteDistinctTexts("million.mid", 1'000'000);
    rlimit before{};
    ASSERT_EQ(getrlimit(RLIMIT_AS, &before), 0);
    const listing::ListingBounds usual;
    for (const int room : {26, 38, 46, 60, 80, 120}) {
        SCOPED_TRACE(room);
        ChooseAndPlay(file);
        messages.shown.clear();
        rlimit tight = before;
        tight.rlim_cur =
            static_cast<rlim_t>(AddressSpaceBytes() + (static_cast<std::uint64_t>(room) << 20));
        ASSERT_EQ(setrlimit(RLIMIT_AS, &tight), 0);
        Click("FileScan");
        QTest::qWait(300);  // the list's timers: layout and measuring
        setrlimit(RLIMIT_AS, &before);

        const int rows = Rows();
        std::cout << room << " MiB left: " << rows << " rows\n";
        ASSERT_EQ(messages.shown.size(), 1u);
        EXPECT_EQ(messages.shown[0].text,
                  static_cast<std::size_t>(rows) == usual.lines
                      ? StopsAt(rows)
                      : QStringLiteral("There was not enough memory to list the whole file. The "
                                       "list stops here: it holds %1 lines.")
                            .arg(rows));
        if (rows >= 3) {
            EXPECT_EQ(Row(rows - 1),
                      QString::fromStdString("Other info: " + DistinctText(rows - 3) + "  "));
        }
    }
    EXPECT_EQ(static_cast<std::size_t>(Rows()), usual.lines) << "with room, all are listed";
}
#endif

TEST_F(LongListing, OneTextRepeatedKeepsMemoryFlat) {
    // One block of about a mebibyte of the same text event, 128 times over.
    const Bytes text = testing::TextEvent(0x01, "La la la");
    Bytes block;
    while (block.size() < (std::size_t{1} << 20)) {
        testing::Append(block, text);
    }
    ChooseAndPlay(WriteTexts("repeated.mid", 128, [&block](int) { return block; }));
    ResetPeakMemory();
    const Memory before = ReadMemory();
    Click("FileScan");
    const Memory after = ReadMemory();
    std::cout << "128 MiB of one text: resident " << before.now / kMiB << " MiB before, peak "
              << after.peak / kMiB << " MiB\n";

    EXPECT_EQ(ListItems(), QStringList({"File Format = 0  [Midi 0] ", "Total Tracks =  0 ",
                                        "Title: La la la  ", "Other info: La la la  "}));
    EXPECT_TRUE(messages.shown.empty());
    EXPECT_LT(after.peak - before.now, 16 * kMiB);
}

TEST_F(LongListing, AnAllocationFailingAtTheTableShowsTheBoxAndTheWindowGoesOn) {
    ChooseAndPlay(WriteDistinctTexts("many.mid", 200'000));
    // The table's line offsets are the one thing a scan grows to 256 KiB through operator new,
    // for the 32,769th line.
    testing::FailNextAllocationOf(std::size_t{256} << 10);
    Click("FileScan");
    ASSERT_TRUE(testing::AllocationFailed());

    const int rows = Rows();
    EXPECT_EQ(rows, 32'768);
    EXPECT_EQ(ListItems(), DistinctLines(rows));
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].title, "Brindal");
    EXPECT_EQ(messages.shown[0].text,
              QStringLiteral("There was not enough memory to list the whole file. The list "
                             "stops here: it holds %1 lines.")
                  .arg(rows));
    EXPECT_EQ(States(), "-+++");

    // The window goes on: the next file is chosen, played and listed as usual.
    ChooseAndPlay(WriteDistinctTexts("three.mid", 3));
    Click("FileScan");
    EXPECT_EQ(ListItems(), DistinctLines(5));
    EXPECT_EQ(messages.shown.size(), 1u);
}

TEST_F(LongListing, ACommandThatRunsOutOfMemoryIsReportedAndTheWindowGoesOn) {
    // A path long enough that turning it into the scan's path is the click's one request for
    // that much memory through operator new.
    const fs::path folders(std::string(200, 'a'));
    ASSERT_TRUE(fs::create_directories(folder.Path() / folders));
    ChooseAndPlay(WriteDistinctTexts(folders / (std::string(200, 'b') + ".mid"), 3));
    testing::FailNextAllocationOf(400);
    Click("FileScan");
    ASSERT_TRUE(testing::AllocationFailed());

    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].title, "Brindal");
    EXPECT_EQ(messages.shown[0].text, "There was not enough memory to finish the command.");
    EXPECT_TRUE(ListItems().isEmpty());
    // The scan did not happen, so it can be asked for again.
    Click("FileScan");
    EXPECT_EQ(ListItems(), DistinctLines(5));
    EXPECT_EQ(messages.shown.size(), 1u);
}

TEST(BusyPointer, ShowsOnlyOnceTheWorkHasRunPastTheDelayAndGoesWithIt) {
    const auto start = BusyPointer::Clock::now();
    {
        BusyPointer busy(start);
        busy.Advanced(start + BusyPointer::kDelay / 2);
        EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
        busy.Advanced(start + BusyPointer::kDelay);
        ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
        EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
        busy.Advanced(start + 3 * BusyPointer::kDelay);
    }
    // Set once, restored once: no pointer is left behind.
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

}  // namespace
}  // namespace brindal::window

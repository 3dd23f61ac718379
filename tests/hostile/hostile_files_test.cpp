// Hostile and odd files chosen in the real window, scanned by the real scanner and played by
// the real player on a private PulseAudio server. Each one must end in a clear outcome (a
// message, the buttons' states, the play button's tooltip) and never in a crash, a hang or a
// change to any file.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <functional>
#include <iostream>
#include <string>
#include <vector>

#include "file_names/qt/paths.h"
#include "playback/fluidsynth/fluidsynth_service.h"
#include "tests/support/as_unprivileged_user.h"
#include "tests/support/folder_snapshot.h"
#include "tests/support/midi_bytes.h"
#include "tests/support/pulse_server.h"
#include "tests/support/pulseaudio_installed.h"
#include "tests/support/resident_memory.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_names.h"
#include "tests/support/window_driver.h"

namespace brindal::hostile {
namespace {

namespace fs = std::filesystem;
using brindal::testing::Append;
using brindal::testing::Be;
using brindal::testing::Bytes;
using brindal::testing::Chunk;
using brindal::testing::Header;
using brindal::testing::Memory;
using brindal::testing::ReadMemory;
using brindal::testing::ResetPeakMemory;
using brindal::testing::Snapshot;
using brindal::testing::TakeSnapshot;
using brindal::testing::TempFolder;
// The real window, with a fake media service that plays anything or with the real player.
using FakeSession = brindal::testing::WindowDriver<>;
using RealSession = brindal::testing::WindowDriver<playback::FluidSynthService>;

// A short format 1 piece with a title, tempo, time and key signature, an instrument name and
// one note: every decoder has something to read and the player has half a second to play.
Bytes GoodPiece() {
    Bytes conductor{0x00, 0xFF, 0x03, 0x05, 'S', 'o', 'n', 'g', '!'};
    Append(conductor, {0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20});
    Append(conductor, {0x00, 0xFF, 0x58, 0x04, 0x03, 0x02, 0x18, 0x08});
    Append(conductor, {0x00, 0xFF, 0x59, 0x02, 0xFE, 0x00});
    Append(conductor, {0x00, 0xFF, 0x2F, 0x00});
    Bytes piano{0x00, 0xFF, 0x04, 0x05, 'P', 'i', 'a', 'n', 'o'};
    Append(piano, {0x00, 0xC0, 0x00, 0x00, 0x90, 0x3C, 0x64, 0x83, 0x60, 0x80, 0x3C, 0x40});
    Append(piano, {0x00, 0xFF, 0x2F, 0x00});
    Bytes file = Header(1, 2, 480);
    Append(file, Chunk("MTrk", conductor));
    Append(file, Chunk("MTrk", piano));
    return file;
}

const char kNotPlayable[] = "Not a playable MIDI file";
const QString kBadHeader = QStringLiteral("Non .MID file or corrupted file\nBad File Mode");

QString CouldNotRead(const QString& name, const char* reason) {
    return QStringLiteral("Could not read the file \"%1\".\n").arg(name) +
           QString::fromUtf8(reason);
}

// Replaces a file by a FIFO of the same name, as someone might between two clicks.
void BecomeFifo(const fs::path& file) {
    fs::remove(file);
    ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0);
}

struct HostileCase {
    std::string name;
    // Makes the file in the folder and gives the path the dialog answers.
    std::function<fs::path(const TempFolder&)> make;
    // What happens to the file after "Get file", before the next click; may be empty.
    std::function<void(const fs::path&)> after_get;
    bool needs_permissions = false;  // only a user whom permissions stop sees the outcome
    // The scan: the message shown (empty: none) and how many lines are listed.
    QString scan_message;
    int lines = 0;
    // "Midi file": the play button's tooltip afterwards; empty means it plays.
    QString play_problem;
};

void PrintTo(const HostileCase& c, std::ostream* os) {
    *os << c.name;
}

constexpr int kGoodLines = 8;

std::vector<HostileCase> HostileCases() {
    const auto file = [](fs::path name, Bytes bytes) {
        return [name, bytes](const TempFolder& f) { return f.Write(name, bytes); };
    };
    const auto good = [file](fs::path name) { return file(std::move(name), GoodPiece()); };
    const Bytes header = Header(1, 1, 480);
    const auto with_track = [&header](Bytes length, Bytes body) {
        Bytes out = header;
        Append(out, {'M', 'T', 'r', 'k'});
        Append(out, length);
        Append(out, body);
        return out;
    };
    Bytes big_header_size = GoodPiece();
    big_header_size[4] = big_header_size[5] = big_header_size[6] = big_header_size[7] = 0xFF;
    const QString unicode = QString::fromUtf8("Grüße – 日本.mid");

    return {
        {"empty file", file("empty.mid", {}), {}, false, kBadHeader, 0, kNotPlayable},
        {"MThd alone",
         file("mthd.mid", {'M', 'T', 'h', 'd'}),
         {},
         false,
         kBadHeader,
         0,
         kNotPlayable},
        {"header alone", file("header.mid", header), {}, false, "", 2, kNotPlayable},
        {"text length past the end",
         file("text.mid", with_track(Be(9, 4), {0x00, 0xFF, 0x03, 0x7F, 'a', 'b', 'c'})),
         {},
         false,
         "",
         2,
         ""},
        {"track length past the end",
         file("track.mid",
              with_track(Be(0xFFFFFFFF, 4), {0x00, 0x90, 0x3C, 0x64, 0x60, 0x80, 0x3C, 0x40})),
         {},
         false,
         "",
         2,
         ""},
        {"header length past the end",
         file("size.mid", big_header_size),
         {},
         false,
         "",
         kGoodLines,
         kNotPlayable},
        {"delta time that never ends",
         file("delta.mid", with_track(Be(64, 4), Bytes(64, 0x80))),
         {},
         false,
         "",
         2,
         ""},
        {"folder named x.mid",
         [](const TempFolder& f) {
             fs::create_directory(f.Path() / "x.mid");
             return f.Path() / "x.mid";
         },
         {},
         false,
         CouldNotRead("x.mid", "The path names a folder, not a file."),
         0,
         "The path names a folder, not a file."},
        {"FIFO named x.mid",
         [](const TempFolder& f) { return f.MakeFifo("x.mid"); },
         {},
         false,
         CouldNotRead("x.mid", "The path names a device, pipe or socket, not a regular file."),
         0,
         "The path names a device, pipe or socket, not a regular file."},
        {"link to /dev/zero named x.mid",
         [](const TempFolder& f) { return f.MakeLink("x.mid", "/dev/zero"); },
         {},
         false,
         CouldNotRead("x.mid", "The path names a device, pipe or socket, not a regular file."),
         0,
         "The path names a device, pipe or socket, not a regular file."},
        {"removed after Get file", good("gone.mid"), [](const fs::path& p) { fs::remove(p); },
         false, CouldNotRead("gone.mid", "The file does not exist."), 0,
         "The file does not exist."},
        {"replaced by a FIFO after Get file", good("swapped.mid"), BecomeFifo, false,
         CouldNotRead("swapped.mid",
                      "The path names a device, pipe or socket, not a regular file."),
         0, "The path names a device, pipe or socket, not a regular file."},
        {"made unreadable after Get file", good("locked.mid"),
         [](const fs::path& p) { fs::permissions(p, fs::perms::none); }, true,
         CouldNotRead("locked.mid", "Permission to read the file was denied."), 0,
         "Permission to read the file was denied."},
        {"folder made unreadable after Get file", good("locked/song.mid"),
         [](const fs::path& p) { fs::permissions(p.parent_path(), fs::perms::none); }, true,
         CouldNotRead("song.mid", "Permission to read the file was denied."), 0,
         "Permission to read the file was denied."},
        {"name with spaces", good("my old song.mid"), {}, false, "", kGoodLines, ""},
        {"non-ASCII name in a non-ASCII folder",
         good(fs::path("Neue Lieder ♪") / file_names::ToPath(unicode)),
         {},
         false,
         "",
         kGoodLines,
         ""},
        {"non-ASCII name removed after Get file", good(file_names::ToPath(unicode)),
         [](const fs::path& p) { fs::remove(p); }, false,
         CouldNotRead(unicode, "The file does not exist."), 0, "The file does not exist."},
    };
}

// Root reads files whatever their permissions say, so a case about permissions clicks as the
// unprivileged user nobody when the tests run as root, in a child process. The clicks' checks
// are gtest expectations all the same: the child prints any that fail, and their verdict comes
// back as what `clicks` returns.
template <typename Clicks>
bool AsTheCaseNeeds(const HostileCase& c, Clicks clicks) {
    const auto checked = [&clicks] {
        clicks();
        std::fflush(stdout);
        return !::testing::Test::HasFailure();
    };
    return c.needs_permissions ? brindal::testing::AsUnprivilegedUser(checked) : checked();
}

// Makes the case's file in the session's folder, chooses it with "Get file" and does to it what
// the case does next.
template <typename Session>
void GetTheCaseFile(Session& session, const HostileCase& c) {
    const fs::path file = c.make(session.folder);
    session.GetFile(file);
    if (c.after_get) {
        c.after_get(file);
    }
}

// The scan, where sound does not matter: a fake service plays anything, which is what makes
// "Scan File" available, as a first playback does for the user.
class ScanThroughWindow : public ::testing::TestWithParam<HostileCase> {
  protected:
    void PlayAGoodPieceFirst() {
        session.GetFile(folder.Write("first.mid", GoodPiece()));
        session.Click("FileGet");
        ASSERT_EQ(session.States(), "-+++");
    }

    FakeSession session;
    const TempFolder& folder = session.folder;
};

TEST_P(ScanThroughWindow, EndsInAClearOutcomeAndWritesNothing) {
    const HostileCase& c = GetParam();
    folder.LetEveryoneThrough();  // the user nobody, too, reaches what is inside
    PlayAGoodPieceFirst();
    GetTheCaseFile(session, c);
    const Snapshot before = TakeSnapshot(folder.Path());

    const bool as_expected = AsTheCaseNeeds(c, [&] {
        session.Click("FileScan");
        EXPECT_EQ(session.MessageTexts().join("|"), c.scan_message);
        EXPECT_EQ(session.ListItems().size(), c.lines)
            << session.ListItems().join("|").toStdString();
        // A file the scan turned down takes "Midi file" and "Scan File" away; "Get file" stays.
        EXPECT_EQ(session.States(), c.scan_message.isEmpty() ? "++-+" : "---+");
        EXPECT_TRUE(session.Button("ResetIt")->isEnabled());
    });
    EXPECT_TRUE(as_expected) << "the outcome differs from the case's; see the failures above";
    EXPECT_EQ(TakeSnapshot(folder.Path()), before);
}

INSTANTIATE_TEST_SUITE_P(Cases, ScanThroughWindow, ::testing::ValuesIn(HostileCases()),
                         brindal::testing::NamedAfterParam{});

// "Midi file" through the real player into a private null sink.
class PlayThroughWindow : public ::testing::TestWithParam<HostileCase> {
  protected:
    void SetUp() override {
        BRINDAL_SKIP_WITHOUT_PULSEAUDIO();
        ASSERT_TRUE(pulse.Ready());
    }

    brindal::testing::PulseServer pulse;
    RealSession session{PulseOnly()};
    const TempFolder& folder = session.folder;

  private:
    static playback::FluidSynthSetup PulseOnly() {
        playback::FluidSynthSetup setup;
        setup.drivers = {"pulseaudio"};
        return setup;
    }
};

TEST_P(PlayThroughWindow, StartsOrIsRefusedQuietlyAndWritesNothing) {
    const HostileCase& c = GetParam();
    folder.LetEveryoneThrough();  // the user nobody, too, reaches what is inside
    GetTheCaseFile(session, c);
    const Snapshot before = TakeSnapshot(folder.Path());

    const bool as_expected = AsTheCaseNeeds(c, [&] {
        session.Click("FileGet");
        EXPECT_EQ(session.PlayTooltip(), c.play_problem);
        EXPECT_EQ(session.States(), c.play_problem.isEmpty() ? "-+++" : "----");
        EXPECT_TRUE(session.MessageTexts().isEmpty());
        if (c.play_problem.isEmpty()) {
            EXPECT_EQ(pulse.PlayingStreams(), 1);
            session.Click("StopIt");
            EXPECT_EQ(session.States(), "-+--");
        }
    });
    EXPECT_TRUE(as_expected) << "the outcome differs from the case's; see the failures above";
    EXPECT_EQ(TakeSnapshot(folder.Path()), before);
}

INSTANTIATE_TEST_SUITE_P(Cases, PlayThroughWindow, ::testing::ValuesIn(HostileCases()),
                         brindal::testing::NamedAfterParam{});

// A good piece cut short at every length from nothing to all but its last byte.
class CutPiece : public ::testing::Test {
  protected:
    fs::path Cut(std::size_t length) {
        const Bytes piece = GoodPiece();
        return folder.Write("cut-" + std::to_string(length) + ".mid",
                            Bytes(piece.begin(), piece.begin() + static_cast<long>(length)));
    }
    TempFolder folder;
};

TEST_F(CutPiece, EveryCutScansToAClearOutcome) {
    FakeSession session;
    session.GetFile(folder.Write("whole.mid", GoodPiece()));
    session.Click("FileGet");
    session.Click("FileScan");
    const QStringList whole = session.ListItems();
    ASSERT_EQ(whole.size(), kGoodLines) << whole.join("|").toStdString();

    for (std::size_t length = 0; length < GoodPiece().size(); ++length) {
        SCOPED_TRACE("cut at " + std::to_string(length));
        // The previous cut may have been refused; the first playback makes "Scan File"
        // available again.
        session.GetFile(folder.Path() / "whole.mid");
        session.Click("FileGet");
        session.GetFile(Cut(length));
        session.messages.shown.clear();
        session.Click("FileScan");
        const QStringList lines = session.ListItems();
        // A header cut short is no MIDI header.
        if (length < 14) {
            EXPECT_EQ(session.MessageTexts().join("|"), kBadHeader);
            EXPECT_TRUE(lines.isEmpty());
            continue;
        }
        EXPECT_TRUE(session.MessageTexts().isEmpty());
        ASSERT_GE(lines.size(), 2);
        ASSERT_LE(lines.size(), whole.size());
        // Lines come in file order; only the last one may be cut short with the file.
        for (qsizetype i = 0; i + 1 < lines.size(); ++i) {
            EXPECT_EQ(lines[i], whole[i]);
        }
        EXPECT_EQ(lines.first(), whole.first());
        EXPECT_EQ(lines[1], whole[1]);
    }
}

TEST_F(CutPiece, EveryCutPlaysOrIsRefusedThroughTheRealPlayer) {
    BRINDAL_SKIP_WITHOUT_PULSEAUDIO();
    brindal::testing::PulseServer pulse;
    ASSERT_TRUE(pulse.Ready());
    playback::FluidSynthSetup setup;
    setup.drivers = {"pulseaudio"};
    RealSession session{setup};
    const std::size_t size = GoodPiece().size();
    int played = 0;
    for (std::size_t length = 0; length <= size; ++length) {
        SCOPED_TRACE("cut at " + std::to_string(length));
        session.GetFile(length == size ? folder.Write("whole.mid", GoodPiece()) : Cut(length));
        session.Click("FileGet");
        if (session.PlayTooltip().isEmpty()) {
            ++played;
            EXPECT_EQ(session.States(), "-+++");
            session.Click("StopIt");
        } else {
            EXPECT_EQ(session.PlayTooltip(), kNotPlayable);
            EXPECT_EQ(session.States(), "----");
        }
        // Without a whole header and one track chunk's header there is nothing to play.
        if (length < 22) {
            EXPECT_EQ(session.PlayTooltip(), kNotPlayable);
        }
    }
    EXPECT_EQ(session.PlayTooltip(), "") << "the whole piece plays";
    std::cout << played << " of " << size + 1 << " lengths played, the others were refused\n";
}

// A file of several gigabytes that is almost all hole, behind a good header and a title.
class SparseFile : public ::testing::Test {
  protected:
    static constexpr off_t kSize = (off_t{4} << 30) + (off_t{1} << 20);

    void SetUp() override {
        Bytes start = Header(0, 1, 480);
        Append(start, {0xFF, 0x03, 0x04, 'H', 'u', 'g', 'e'});
        file = folder.Write("huge.mid", start);
        ASSERT_EQ(::truncate(file.c_str(), kSize), 0);
    }

    TempFolder folder;
    fs::path file;
};

TEST_F(SparseFile, ScanFinishesWithMemoryFlat) {
    FakeSession session;
    session.GetFile(file);
    session.Click("FileGet");
    ResetPeakMemory();
    const Memory before = ReadMemory();
    session.Click("FileScan");
    const Memory after = ReadMemory();
    std::cout << "scan of a " << (kSize >> 20) << " MiB sparse file: resident " << before.now
              << " KiB before, " << after.now << " KiB after, peak " << before.peak << " -> "
              << after.peak << " KiB\n";

    // The scan reads as far as its byte bound, and says so.
    EXPECT_EQ(session.MessageTexts().join("|"),
              "The list stops here: one scan reads the first 1 GiB of a file, and this file is "
              "larger. The list holds 3 lines.");
    EXPECT_EQ(session.ListItems(),
              QStringList({"File Format = 0  [Midi 0] ", "Total Tracks =  0 ", "Title: Huge  "}));
    // Reading the file whole would take gigabytes; the scan reads it a buffer at a time.
    EXPECT_LT(after.peak - before.now, 64 * 1024);
}

TEST_F(SparseFile, PlayerRefusesItWithMemoryFlat) {
    BRINDAL_SKIP_WITHOUT_PULSEAUDIO();
    brindal::testing::PulseServer pulse;
    ASSERT_TRUE(pulse.Ready());
    RealSession session;
    session.GetFile(file);
    ResetPeakMemory();
    const Memory before = ReadMemory();
    session.Click("FileGet");
    const Memory after = ReadMemory();
    std::cout << "play of a " << (kSize >> 20) << " MiB sparse file: resident " << before.now
              << " KiB before, " << after.now << " KiB after, peak " << before.peak << " -> "
              << after.peak << " KiB\n";

    EXPECT_EQ(session.PlayTooltip(), "The file is too large.");
    EXPECT_EQ(session.States(), "----");
    EXPECT_LT(after.peak - before.now, 64 * 1024);
}

}  // namespace
}  // namespace brindal::hostile

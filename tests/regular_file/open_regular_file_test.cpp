/*
 * Checks opening a file by its path: what opens, what is refused with which reason and message,
 * where the size limit lies, and that the descriptor is closed along with its owner. For the
 * table, a case's function builds its path in a fresh folder, Outcome turns the attempt into one
 * line of text, and the test compares that with a line built from the case's fields. Both lines
 * must keep the same layout. Cases about permissions open and compare as another user.
 */
#include "regular_file/open_regular_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>

#ifdef _WIN32
#include <io.h>
#include <windows.h>
#else
#include <unistd.h>
#endif

#include <cctype>
#include <functional>
#include <string>

#include "tests/support/not_on_windows.h"
#include "tests/support/temp_folder.h"
#ifndef _WIN32
#include "tests/support/as_unprivileged_user.h"
#endif

namespace brindal::regular_file {
namespace {

namespace fs = std::filesystem;
using brindal::testing::kNoLinksOnWindows;
using brindal::testing::kNoOtherUserOnWindows;
using brindal::testing::TempFolder;

struct Case {
    std::string name;
    // Called by the test, not while the table is built, because the path has to lie in that test's
    // own temporary folder.
    std::function<fs::path(const TempFolder&)> make;
    std::optional<OpenProblem> problem;    // none: it opens
    std::string text;                      // what the failure says
    bool unprivileged = false;             // opened as a user whom permissions stop
    const char* not_on_windows = nullptr;  // why the case cannot run there
};

void PrintTo(const Case& c, std::ostream* os) {
    *os << c.name;
}

const std::string kMissing = "The file does not exist.";
const std::string kDenied = "Permission to read the file was denied.";
const std::string kFolder = "The path names a folder, not a file.";
const std::string kSpecial = "The path names a device, pipe or socket, not a regular file.";

std::vector<Case> Cases() {
    // Four bytes, "MThd", which is why a successful open is expected to read "opened MThd 4". The
    // table's functions capture this lambda by copy, since they are called after Cases() has
    // returned.
    const auto song = [](const TempFolder& f) { return f.WriteText("song.mid", "MThd"); };
    return {
        {"regular file", song, {}, ""},
        {"link to a regular file",
         [song](const TempFolder& f) { return f.MakeLink("link.mid", song(f)); },
         {},
         "",
         false,
         kNoLinksOnWindows},
        {"empty path", [](const TempFolder&) { return fs::path{}; }, OpenProblem::Missing,
         kMissing},
        {"missing file", [](const TempFolder& f) { return f.Path() / "gone.mid"; },
         OpenProblem::Missing, kMissing},
        {"missing folder on the way",
         [](const TempFolder& f) { return f.Path() / "nowhere" / "x.mid"; }, OpenProblem::Missing,
         kMissing},
        {"dangling link",
         [](const TempFolder& f) { return f.MakeLink("dangling.mid", f.Path() / "gone.mid"); },
         OpenProblem::Missing, kMissing, false, kNoLinksOnWindows},
        {"a file on the way", [song](const TempFolder& f) { return song(f) / "x.mid"; },
         OpenProblem::PathThroughAFile, "A part of the file's path is not a folder."},
        {"folder", [](const TempFolder& f) { return f.Path(); }, OpenProblem::Folder, kFolder},
        {"link to a folder", [](const TempFolder& f) { return f.MakeLink("folder.mid", f.Path()); },
         OpenProblem::Folder, kFolder, false, kNoLinksOnWindows},
        // No writer ever opens these FIFOs: the open must neither block nor wait for one. On
        // Windows the FIFO is a named pipe, and the device the one every system has.
        {"FIFO", [](const TempFolder& f) { return f.MakeFifo("pipe.mid"); },
         OpenProblem::NotRegular, kSpecial},
        {"link to a FIFO",
         [](const TempFolder& f) { return f.MakeLink("link-pipe.mid", f.MakeFifo("pipe.mid")); },
         OpenProblem::NotRegular, kSpecial, false, kNoLinksOnWindows},
#ifdef _WIN32
        {"device", [](const TempFolder&) { return fs::path("NUL"); }, OpenProblem::NotRegular,
         kSpecial},
        {"device in a folder", [](const TempFolder& f) { return f.Path() / "NUL"; },
         OpenProblem::NotRegular, kSpecial},
#else
        {"device", [](const TempFolder&) { return fs::path("/dev/zero"); }, OpenProblem::NotRegular,
         kSpecial},
#endif
        {"link to a device",
         [](const TempFolder& f) { return f.MakeLink("zero.mid", "/dev/zero"); },
         OpenProblem::NotRegular, kSpecial, false, kNoLinksOnWindows},
        {"file its user may not read",
         [song](const TempFolder& f) {
             const fs::path file = song(f);
             // Last, so that the file is written before its permissions go.
             fs::permissions(file, fs::perms::none);
             return file;
         },
         OpenProblem::Denied, kDenied, true, kNoOtherUserOnWindows},
        {"file in a folder its user may not search",
         [](const TempFolder& f) {
             fs::create_directory(f.Path() / "closed");
             const fs::path file = f.WriteText("closed/song.mid", "MThd");
             // The file itself is left alone: only the folder shuts other users out, as owner_all
             // gives them no search permission.
             fs::permissions(f.Path() / "closed", fs::perms::owner_all);
             return file;
         },
         OpenProblem::Denied, kDenied, true, kNoOtherUserOnWindows},
    };
}

// Adds nothing to its base; it only gives the suite its name.
class OpenRegularFileCases : public ::testing::TestWithParam<Case> {};

// Opens the case's path and sums up what came of it; in a child process when unprivileged, so
// the outcome is a plain text.
std::string Outcome(const fs::path& path) {
    auto opened = OpenRegularFile(path);
    // The reason's number and its message both go into the text, so a right message under a wrong
    // reason still fails.
    if (auto* failure = std::get_if<OpenFailure>(&opened)) {
        return "refused " + std::to_string(static_cast<int>(failure->problem)) + " " +
               FailureText(*failure);
    }
    const OpenFile& file = std::get<OpenFile>(opened);
    // Stays empty for a blocking, read-only descriptor. Otherwise a word is added, as in "opened
    // non-blocking MThd 4", and the comparison fails.
    std::string flags;
#ifndef _WIN32
    // A Windows descriptor has no such flags: its handle reads only, and blocking.
    const int status = ::fcntl(file.fd(), F_GETFL);
    flags = std::string((status & O_NONBLOCK) != 0 ? " non-blocking" : "") +
            ((status & O_ACCMODE) != O_RDONLY ? " writable" : "");
#endif
    char first[4] = {};
    // The file holds just four bytes, so a full read also shows that the descriptor stands at the
    // start; anything shorter gives "unread".
    const bool read_all = ::read(file.fd(), first, sizeof first) == 4;
    std::string seen = "opened";
    seen += flags;
    seen += " ";
    seen += read_all ? std::string(first, 4) : std::string("unread");
    seen += " ";
    seen += std::to_string(file.size());
    return seen;
}

TEST_P(OpenRegularFileCases, OpensOnlyARegularFileOrSaysWhyNot) {
    const Case& c = GetParam();
#ifdef _WIN32
    if (c.not_on_windows != nullptr) {
        GTEST_SKIP() << c.not_on_windows;
    }
#endif
    TempFolder folder;
    // Only the permissions a case sets stand in the way of another user.
    folder.LetEveryoneThrough();
    const fs::path path = c.make(folder);
    // A case with a problem expects "refused", the problem's number and its text; one without
    // expects the content and size that `song` wrote.
    const std::string expected =
        c.problem ? "refused " + std::to_string(static_cast<int>(*c.problem)) + " " + c.text
                  : "opened MThd 4";
#ifndef _WIN32
    if (c.unprivileged) {
        // The comparison is made inside the callback and only its yes or no comes back, so a
        // failure can print the expected text but not the one seen.
        EXPECT_TRUE(brindal::testing::AsUnprivilegedUser([&] { return Outcome(path) == expected; }))
            << expected;
        // Without this return the path would be opened again as the test's own user, whom the
        // permissions may not stop.
        return;
    }
#endif
    EXPECT_EQ(Outcome(path), expected);
}

INSTANTIATE_TEST_SUITE_P(Paths, OpenRegularFileCases, ::testing::ValuesIn(Cases()),
                         [](const auto& info) {
                             // GoogleTest takes only letters, digits and underscores in these
                             // names, so "link to a FIFO" becomes "link_to_a_FIFO". Case names
                             // must still differ after that change.
                             std::string name;
                             for (char ch : info.param.name) {
                                 // The cast is needed because isalnum is undefined for negative
                                 // char values.
                                 name += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
                             }
                             return name;
                         });

// The limit is inclusive: a file of four bytes is refused at 3 and opened at 4.
TEST(OpenRegularFile, RefusesAFileAboveTheLimitAndTakesOneAtIt) {
    TempFolder folder;
    const fs::path file = folder.WriteText("song.mid", "MThd");
    const auto above = OpenRegularFile(file, 3);
    // Stops the test here on a wrong outcome, since the std::get calls below would throw.
    ASSERT_TRUE(std::holds_alternative<OpenFailure>(above));
    EXPECT_EQ(std::get<OpenFailure>(above).problem, OpenProblem::TooLarge);
    EXPECT_EQ(FailureText(std::get<OpenFailure>(above)), "The file is too large.");
    EXPECT_TRUE(std::holds_alternative<OpenFile>(OpenRegularFile(file, 4)));
}

TEST(OpenRegularFile, ClosesItsDescriptorWhenItGoes) {
    TempFolder folder;
    const fs::path file = folder.WriteText("song.mid", "MThd");
    // Declared outside the block so that it can still be asked once the OpenFile is gone.
    std::function<bool()> is_open;
    {
        auto opened = OpenRegularFile(file);
        ASSERT_TRUE(std::holds_alternative<OpenFile>(opened));
        // Moving first also checks that the descriptor stays open in its new owner, while the
        // moved-from object is still alive.
        OpenFile moved = std::move(std::get<OpenFile>(opened));
#ifdef _WIN32
        // What must be closed is the system's handle under the descriptor.
        const HANDLE handle = reinterpret_cast<HANDLE>(::_get_osfhandle(moved.fd()));
        is_open = [handle] {
            DWORD flags = 0;
            return ::GetHandleInformation(handle, &flags) != 0;
        };
#else
        // Keeps the bare number, not the OpenFile, so it does not prolong its life. On a closed
        // descriptor fcntl gives -1. The answer holds only while nothing reuses the number, so
        // open no other file before the last check.
        is_open = [fd = moved.fd()] { return ::fcntl(fd, F_GETFD) >= 0; };
#endif
        EXPECT_TRUE(is_open());
    }
    EXPECT_FALSE(is_open());
}

}  // namespace
}  // namespace brindal::regular_file

#include "regular_file/open_regular_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cctype>
#include <functional>
#include <string>

#include "tests/support/as_unprivileged_user.h"
#include "tests/support/temp_folder.h"

namespace brindal::regular_file {
namespace {

namespace fs = std::filesystem;
using brindal::testing::TempFolder;

struct Case {
    std::string name;
    std::function<fs::path(const TempFolder&)> make;
    std::optional<OpenProblem> problem;  // none: it opens
    std::string text;                    // what the failure says
    bool unprivileged = false;           // opened as a user whom permissions stop
};

void PrintTo(const Case& c, std::ostream* os) {
    *os << c.name;
}

const std::string kMissing = "The file does not exist.";
const std::string kDenied = "Permission to read the file was denied.";
const std::string kFolder = "The path names a folder, not a file.";
const std::string kSpecial = "The path names a device, pipe or socket, not a regular file.";

std::vector<Case> Cases() {
    const auto song = [](const TempFolder& f) { return f.WriteText("song.mid", "MThd"); };
    return {
        {"regular file", song, {}, ""},
        {"link to a regular file",
         [song](const TempFolder& f) { return f.MakeLink("link.mid", song(f)); },
         {},
         ""},
        {"empty path", [](const TempFolder&) { return fs::path{}; }, OpenProblem::Missing,
         kMissing},
        {"missing file", [](const TempFolder& f) { return f.Path() / "gone.mid"; },
         OpenProblem::Missing, kMissing},
        {"missing folder on the way",
         [](const TempFolder& f) { return f.Path() / "nowhere" / "x.mid"; }, OpenProblem::Missing,
         kMissing},
        {"dangling link",
         [](const TempFolder& f) { return f.MakeLink("dangling.mid", f.Path() / "gone.mid"); },
         OpenProblem::Missing, kMissing},
        {"a file on the way", [song](const TempFolder& f) { return song(f) / "x.mid"; },
         OpenProblem::PathThroughAFile, "A part of the file's path is not a folder."},
        {"folder", [](const TempFolder& f) { return f.Path(); }, OpenProblem::Folder, kFolder},
        {"link to a folder", [](const TempFolder& f) { return f.MakeLink("folder.mid", f.Path()); },
         OpenProblem::Folder, kFolder},
        // No writer ever opens these FIFOs: the open must neither block nor wait for one.
        {"FIFO", [](const TempFolder& f) { return f.MakeFifo("pipe.mid"); },
         OpenProblem::NotRegular, kSpecial},
        {"link to a FIFO",
         [](const TempFolder& f) { return f.MakeLink("link-pipe.mid", f.MakeFifo("pipe.mid")); },
         OpenProblem::NotRegular, kSpecial},
        {"device", [](const TempFolder&) { return fs::path("/dev/zero"); }, OpenProblem::NotRegular,
         kSpecial},
        {"link to a device",
         [](const TempFolder& f) { return f.MakeLink("zero.mid", "/dev/zero"); },
         OpenProblem::NotRegular, kSpecial},
        {"file its user may not read",
         [song](const TempFolder& f) {
             const fs::path file = song(f);
             fs::permissions(file, fs::perms::none);
             return file;
         },
         OpenProblem::Denied, kDenied, true},
        {"file in a folder its user may not search",
         [](const TempFolder& f) {
             fs::create_directory(f.Path() / "closed");
             const fs::path file = f.WriteText("closed/song.mid", "MThd");
             fs::permissions(f.Path() / "closed", fs::perms::owner_all);
             return file;
         },
         OpenProblem::Denied, kDenied, true},
    };
}

class OpenRegularFileCases : public ::testing::TestWithParam<Case> {};

// Opens the case's path and sums up what came of it; in a child process when unprivileged, so
// the outcome is a plain text.
std::string Outcome(const fs::path& path) {
    auto opened = OpenRegularFile(path);
    if (auto* failure = std::get_if<OpenFailure>(&opened)) {
        return "refused " + std::to_string(static_cast<int>(failure->problem)) + " " +
               FailureText(*failure);
    }
    const OpenFile& file = std::get<OpenFile>(opened);
    const int flags = ::fcntl(file.fd(), F_GETFL);
    char first[4] = {};
    const bool read_all = ::read(file.fd(), first, sizeof first) == 4;
    std::string seen = "opened";
    seen += (flags & O_NONBLOCK) != 0 ? " non-blocking" : "";
    seen += (flags & O_ACCMODE) != O_RDONLY ? " writable" : "";
    seen += " ";
    seen += read_all ? std::string(first, 4) : std::string("unread");
    seen += " ";
    seen += std::to_string(file.size());
    return seen;
}

TEST_P(OpenRegularFileCases, OpensOnlyARegularFileOrSaysWhyNot) {
    const Case& c = GetParam();
    TempFolder folder;
    // Only the permissions a case sets stand in the way of another user.
    folder.LetEveryoneThrough();
    const fs::path path = c.make(folder);
    const std::string expected =
        c.problem ? "refused " + std::to_string(static_cast<int>(*c.problem)) + " " + c.text
                  : "opened MThd 4";
    if (c.unprivileged) {
        EXPECT_TRUE(brindal::testing::AsUnprivilegedUser([&] { return Outcome(path) == expected; }))
            << expected;
    } else {
        EXPECT_EQ(Outcome(path), expected);
    }
}

INSTANTIATE_TEST_SUITE_P(Paths, OpenRegularFileCases, ::testing::ValuesIn(Cases()),
                         [](const auto& info) {
                             std::string name;
                             for (char ch : info.param.name) {
                                 name += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
                             }
                             return name;
                         });

TEST(OpenRegularFile, RefusesAFileAboveTheLimitAndTakesOneAtIt) {
    TempFolder folder;
    const fs::path file = folder.WriteText("song.mid", "MThd");
    const auto above = OpenRegularFile(file, 3);
    ASSERT_TRUE(std::holds_alternative<OpenFailure>(above));
    EXPECT_EQ(std::get<OpenFailure>(above).problem, OpenProblem::TooLarge);
    EXPECT_EQ(FailureText(std::get<OpenFailure>(above)), "The file is too large.");
    EXPECT_TRUE(std::holds_alternative<OpenFile>(OpenRegularFile(file, 4)));
}

TEST(OpenRegularFile, ClosesItsDescriptorWhenItGoes) {
    TempFolder folder;
    const fs::path file = folder.WriteText("song.mid", "MThd");
    int fd = -1;
    {
        auto opened = OpenRegularFile(file);
        ASSERT_TRUE(std::holds_alternative<OpenFile>(opened));
        OpenFile moved = std::move(std::get<OpenFile>(opened));
        fd = moved.fd();
        EXPECT_GE(::fcntl(fd, F_GETFD), 0);
    }
    EXPECT_EQ(::fcntl(fd, F_GETFD), -1);
}

}  // namespace
}  // namespace brindal::regular_file

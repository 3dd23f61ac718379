// What the command line asks for, read from the bytes the program is given.
#include "app/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "file_names/qt/paths.h"
#include "tests/support/qstring_printer.h"

namespace brindal::app {
namespace {

using Action = CommandLine::Action;

CommandLine Read(const std::vector<std::string>& words) {
    std::vector<QByteArray> arguments;
    for (const std::string& word : words) {
        arguments.emplace_back(word.data(), static_cast<qsizetype>(word.size()));
    }
    return ReadCommandLine(arguments, QByteArrayLiteral("/home/me/music"));
}

TEST(CommandLineTest, ReadsTheOptionsAndTheFile) {
    struct Case {
        std::vector<std::string> words;
        Action action;
        std::string file;  // as bytes
        int ignored;
    };
    const std::vector<Case> cases = {
        {{}, Action::Run, "", 0},
        {{"song.mid"}, Action::Run, "/home/me/music/song.mid", 0},
        {{"./a/../song.mid"}, Action::Run, "/home/me/music/song.mid", 0},
        {{"../other/song.mid"}, Action::Run, "/home/me/other/song.mid", 0},
        {{"/tmp/x.mid"}, Action::Run, "/tmp/x.mid", 0},
        {{"one.mid", "two.mid", "three.mid"}, Action::Run, "/home/me/music/one.mid", 2},
        {{"--", "-dash.mid"}, Action::Run, "/home/me/music/-dash.mid", 0},
        {{"caf\xe9.mid"}, Action::Run, "/home/me/music/caf\xe9.mid", 0},
        {{"--help"}, Action::Help, "", 0},
        {{"-h"}, Action::Help, "", 0},
        {{"song.mid", "--help"}, Action::Help, "", 0},
        {{"--version"}, Action::Version, "", 0},
        {{"-v"}, Action::Version, "", 0},
        {{"--bogus"}, Action::Mistake, "", 0},
        {{"-x", "song.mid"}, Action::Mistake, "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.words));
        const CommandLine line = Read(c.words);
        EXPECT_EQ(line.action, c.action);
        EXPECT_EQ(file_names::ToPath(line.file).native(), c.file);
        EXPECT_EQ(line.ignoredFiles, c.ignored);
    }
}

TEST(CommandLineTest, AMistakeSaysWhichOptionAndTheHelpShowsTheSynopsis) {
    EXPECT_TRUE(Read({"--bogus"}).mistake.contains(QStringLiteral("bogus")));
    EXPECT_TRUE(
        HelpText().startsWith(QStringLiteral("Usage: brindal [--help] [--version] [FILE]\n")));
    EXPECT_TRUE(VersionText().startsWith(QStringLiteral("brindal ")));
}

}  // namespace
}  // namespace brindal::app

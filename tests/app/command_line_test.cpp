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

// The words start at the first argument, with no program name before them: a lone "song.mid" must
// come out as the file.
CommandLine Read(const std::vector<std::string>& words) {
    std::vector<QByteArray> arguments;
    for (const std::string& word : words) {
        // The length is given outright, so the bytes go over as they are, with no decoding:
        // "\xe9", which is not valid UTF-8 on its own, reaches the reader unchanged.
        arguments.emplace_back(word.data(), static_cast<qsizetype>(word.size()));
    }
    return ReadCommandLine(arguments);
}

// Plain strings in the order Qt would get them, so that one comparison checks both content and
// order, and a failure prints readable words.
std::vector<std::string> QtOptions(const CommandLine& line) {
    std::vector<std::string> options;
    for (const QByteArray& option : line.qtOptions) {
        options.push_back(option.toStdString());
    }
    return options;
}

// Help, version and mistake rows expect no file and no ignored ones even where a file was named:
// "song.mid" followed by "--help" gives Help with an empty file. Help also wins over an earlier
// "--version".
TEST(CommandLineTest, ReadsTheOptionsAndTheFile) {
    struct Case {
        std::vector<std::string> words;
        Action action;
        std::string file;  // as bytes
        // Files named after the first, which is the one opened: three names give 2.
        int ignored;
    };
    const std::vector<Case> cases = {
        {{}, Action::Run, "", 0},
        // A relative name stays as given, to be opened from the working folder.
        {{"song.mid"}, Action::Run, "song.mid", 0},
        {{"./a/../song.mid"}, Action::Run, "./a/../song.mid", 0},
        {{"/tmp/x.mid"}, Action::Run, "/tmp/x.mid", 0},
        {{"-"}, Action::Run, "-", 0},
        {{"one.mid", "two.mid", "three.mid"}, Action::Run, "one.mid", 2},
        {{"caf\xe9.mid"}, Action::Run, "caf\xe9.mid", 0},
        // After "--" every argument is a file, Qt's options and brindal's own too.
        {{"--", "-dash.mid"}, Action::Run, "-dash.mid", 0},
        {{"--", "-reverse"}, Action::Run, "-reverse", 0},
        {{"--", "-platform", "offscreen"}, Action::Run, "-platform", 1},
        {{"--", "--help"}, Action::Run, "--help", 0},
        {{"--", "--"}, Action::Run, "--", 0},
        {{"-reverse", "song.mid"}, Action::Run, "song.mid", 0},
        {{"-platform", "offscreen", "song.mid"}, Action::Run, "song.mid", 0},
        {{"--style", "song.mid"}, Action::Run, "", 0},  // the style's name, for Qt
        {{"--help"}, Action::Help, "", 0},
        {{"-h"}, Action::Help, "", 0},
        {{"song.mid", "--help"}, Action::Help, "", 0},
        {{"--version", "--help"}, Action::Help, "", 0},
        {{"--version"}, Action::Version, "", 0},
        {{"-v"}, Action::Version, "", 0},
        {{"-platform", "offscreen", "--version"}, Action::Version, "", 0},
        {{"--bogus"}, Action::Mistake, "", 0},
        {{"-x", "song.mid"}, Action::Mistake, "", 0},
        {{"-help"}, Action::Mistake, "", 0},
        {{"-platform=offscreen"}, Action::Mistake, "", 0},  // Qt reads no such form
        {{"song.mid", "-platform"}, Action::Mistake, "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.words));
        const CommandLine line = Read(c.words);
        EXPECT_EQ(line.action, c.action);
        // Compared as native path bytes, so a name that is not valid UTF-8 is checked byte for
        // byte.
        EXPECT_EQ(file_names::ToPath(line.file).native(), c.file);
        EXPECT_EQ(line.ignoredFiles, c.ignored);
        // A refusal is kept apart from a mistake: even the rows with a bad option must leave it
        // empty.
        EXPECT_TRUE(line.refusal.isEmpty());
    }
}

TEST(CommandLineTest, QtIsHandedItsOwnOptionsAndNothingElse) {
    // Of ten words six are handed on. A value in a word of its own follows its option, one joined
    // by "=" stays in the same word, and "a.mid", the "--" itself and the two names after it are
    // left out.
    EXPECT_EQ(QtOptions(Read({"-platform", "offscreen", "--style", "Fusion", "-reverse", "a.mid",
                              "-stylesheet=s.qss", "--", "-name", "b.mid"})),
              (std::vector<std::string>{"-platform", "offscreen", "--style", "Fusion", "-reverse",
                                        "-stylesheet=s.qss"}));
    EXPECT_TRUE(QtOptions(Read({"--", "-reverse", "-platform", "offscreen"})).empty());
    EXPECT_TRUE(QtOptions(Read({"song.mid"})).empty());
}

// Escapes become single bytes, so "%E9%20" gives 0xE9 and a space. An escaped slash or zero byte
// is refused, since no file name can hold either. The host may be empty or localhost, and the path
// must start with a slash.
TEST(CommandLineTest, AFileUriIsTakenAsADropTakesIt) {
    struct Case {
        std::string uri;
        std::string file;     // as bytes; empty for a refusal
        std::string refusal;  // the start of the reason
    };
    const std::vector<Case> cases = {
        {"file:///music/piece.mid", "/music/piece.mid", ""},
        {"FILE://localhost/music/caf%E9%20x.mid", "/music/caf\xe9 x.mid", ""},
        {"file:/music/piece.mid", "/music/piece.mid", ""},
        {"file://server/music/piece.mid", "", "Only a file on this computer"},
        {"file:///music/a%2Fb.mid", "", "The URI names a file that cannot be opened"},
        {"file:///music/a%00.mid", "", "The URI names a file that cannot be opened"},
        {"file:piece.mid", "", "The URI cannot be read"},
        {"file:///music/piece.mid?x", "", "The URI cannot be read"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.uri);
        const CommandLine line = Read({c.uri});
        // A refused URI still reads as Run, so the action alone does not tell whether there is a
        // file to open; the refusal has to be looked at too.
        EXPECT_EQ(line.action, Action::Run);
        EXPECT_EQ(file_names::ToPath(line.file).native(), c.file);
        EXPECT_TRUE(line.refusal.toStdString().starts_with(c.refusal))
            << line.refusal.toStdString();
        // Every text starts with the empty string, so for an accepted URI the check above passes
        // whatever the refusal says. This one makes sure that there is none.
        EXPECT_EQ(line.refusal.isEmpty(), c.refusal.empty());
    }
    // After "--" too; other schemes are names of files.
    EXPECT_EQ(Read({"--", "file:///a.mid"}).file, "/a.mid");
    EXPECT_EQ(Read({"http://host/a.mid"}).file, "http://host/a.mid");
}

// A platform named by "-platform" overrides the environment's, and in a list separated by
// semicolons one usable entry is enough: "xcb;offscreen" works with no display at all, as
// offscreen needs none. xcb needs an X display and wayland a Wayland one, so ":0" does not help
// "wayland-egl", nor does "-display :1" help "-platform wayland".
TEST(CommandLineTest, NoDisplayIsFoundOnlyWhereNoPlatformCanShowTheWindow) {
    struct Case {
        std::vector<std::string> words;
        // Handed in as values, so the result does not depend on the desktop the tests run on.
        // Fields left out and fields given as empty text both count as no display.
        DisplayEnvironment environment;  // DISPLAY, WAYLAND_DISPLAY, QT_QPA_PLATFORM
        bool none;
    };
    const std::vector<Case> cases = {
        {{}, {}, true},
        {{"song.mid"}, {"", "", ""}, true},
        {{}, {":0", "", ""}, false},
        {{}, {"", "wayland-0", ""}, false},
        {{}, {"", "", "xcb"}, true},
        {{}, {"", "", "wayland;xcb"}, true},
        {{}, {"", "wayland-0", "wayland;xcb"}, false},
        {{}, {":0", "", "wayland-egl"}, true},
        {{}, {"", "", "offscreen"}, false},
        {{}, {"", "", "xcb;offscreen"}, false},
        {{"-platform", "offscreen"}, {}, false},
        {{"-platform", "vnc:size=800x600"}, {}, false},
        {{"-platform", "xcb"}, {"", "", "offscreen"}, true},
        {{"-display", ":1"}, {}, false},
        {{"-display", ":1", "-platform", "wayland"}, {}, true},
        {{"--", "-platform", "offscreen"}, {}, true},
    };
    for (const Case& c : cases) {
        // Several rows share the same words and differ only in the environment, so the trace needs
        // both to tell which row failed.
        SCOPED_TRACE(testing::PrintToString(c.words) + " " + c.environment.display.toStdString() +
                     "|" + c.environment.waylandDisplay.toStdString() + "|" +
                     c.environment.platform.toStdString());
        EXPECT_EQ(NoDisplayFound(Read(c.words), c.environment), c.none);
    }
}

TEST(CommandLineTest, AMistakeSaysWhichOptionAndTheHelpShowsTheSynopsis) {
    // Only the option's name is looked for, which leaves the rest of the sentence free to change.
    EXPECT_TRUE(Read({"--bogus"}).mistake.contains(QStringLiteral("--bogus")));
    EXPECT_TRUE(Read({"-platform"}).mistake.contains(QStringLiteral("-platform needs a value")));
    EXPECT_TRUE(
        HelpText().startsWith(QStringLiteral("Usage: brindal [--help] [--version] [FILE]\n")));
    EXPECT_TRUE(VersionText().startsWith(QStringLiteral("brindal ")));
}

}  // namespace
}  // namespace brindal::app

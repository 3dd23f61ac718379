#pragma once

#include <QByteArray>
#include <QString>
#include <vector>

namespace brindal::app {

// What the command line asks for: `brindal [--help] [--version] [FILE]`, with Qt's own options
// (-platform, -style, ...) anywhere before a "--", after which every argument is a file.
struct CommandLine {
    enum class Action { Run, Help, Version, Mistake };
    Action action = Action::Run;
    // The file to choose at start, in the bytes given, or the file that a `file:` URI names;
    // empty for none. A relative name stays relative, so that it is opened from the working
    // folder however long that folder's own path is.
    QString file;
    // Why FILE, given as a `file:` URI, names no file that may be opened; empty when it does.
    QString refusal;
    // How many further files were given, and left alone.
    int ignoredFiles = 0;
    // What is wrong with the command line, for Mistake.
    QString mistake;
    // Qt's own options with their values, as given and in their order: all that Qt is handed.
    std::vector<QByteArray> qtOptions;
};

// Reads the arguments after the program's name, each the bytes the program was given.
CommandLine ReadCommandLine(const std::vector<QByteArray>& arguments);

// What in the environment says where the window would show.
struct DisplayEnvironment {
    QByteArray display;         // DISPLAY
    QByteArray waylandDisplay;  // WAYLAND_DISPLAY
    QByteArray platform;        // QT_QPA_PLATFORM
};

// Whether the window has nowhere to show: every platform Qt would try is X11's or Wayland's,
// and none of them is given the display it needs.
bool NoDisplayFound(const CommandLine& line, const DisplayEnvironment& environment);

// The text that --help prints, and the one line that --version prints.
QString HelpText();
QString VersionText();

}  // namespace brindal::app

#pragma once

#include <QByteArray>
#include <QString>
#include <vector>

namespace brindal::app {

// What the command line asks for: `brindal [--help] [--version] [FILE]`, once Qt has taken its
// own options (-platform, -style, ...) out of it.
struct CommandLine {
    enum class Action { Run, Help, Version, Mistake };
    Action action = Action::Run;
    // The file to choose at start, as an absolute name in the bytes given; empty for none.
    QString file;
    // How many further files were given, and left alone.
    int ignoredFiles = 0;
    // What is wrong with the command line, for Mistake.
    QString mistake;
};

// Reads the arguments after the program's name, each the bytes the program was given. A
// relative FILE is taken from `workingFolder`.
CommandLine ReadCommandLine(const std::vector<QByteArray>& arguments,
                            const QByteArray& workingFolder);

// The text that --help prints, and the one line that --version prints.
QString HelpText();
QString VersionText();

}  // namespace brindal::app

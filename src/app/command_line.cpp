/*
 * Turns the program's argument bytes into one CommandLine and supplies the fixed texts printed for
 * help and version. The arguments become text for Qt's parser, and the first outcome that applies
 * decides: a parse error, then help, then version, and otherwise a run with the first file named.
 * That file's name goes back to bytes, is joined to the working folder where it is relative, and
 * is stored as text again.
 */
#include "app/command_line.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QStringList>
#include <filesystem>
#include <string>

#include "window/paths.h"

namespace brindal::app {

namespace {

const QCommandLineOption kHelp({QStringLiteral("h"), QStringLiteral("help")},
                               QStringLiteral("Show this help and exit."));
const QCommandLineOption kVersion({QStringLiteral("v"), QStringLiteral("version")},
                                  QStringLiteral("Show the version and exit."));

// A relative name, taken from the working folder, in the bytes both are given in.
QByteArray Absolute(const QByteArray& name, const QByteArray& workingFolder) {
    // With no working folder there is nothing to join to, so a relative name stays relative.
    if (name.startsWith('/') || workingFolder.isEmpty()) {
        return name;
    }
    // Through the file system's own names, which on Windows are wide and may be absolute there
    // without a leading slash.
    const std::filesystem::path joined = (window::ToPath(window::NameFromBytes(workingFolder)) /
                                          window::ToPath(window::NameFromBytes(name)))
                                             .lexically_normal();
    // From /home/music, ../a.mid gives /home/a.mid: the dots are resolved on the text alone,
    // without following symbolic links.
    return window::BytesFromName(window::NameFromPath(joined));
}

}  // namespace

CommandLine ReadCommandLine(const std::vector<QByteArray>& arguments,
                            const QByteArray& workingFolder) {
    // The parser works on text; every argument keeps its bytes through the lossless names.
    QStringList words{QStringLiteral("brindal")};
    for (const QByteArray& argument : arguments) {
        words << window::NameFromBytes(argument);
    }
    QCommandLineParser parser;
    parser.addOption(kHelp);
    parser.addOption(kVersion);
    parser.addPositionalArgument(QStringLiteral("FILE"), QString());

    CommandLine line;
    // parse only reports a failure, where process would print the error and end the program
    // itself. An unknown option is a mistake even beside --help.
    if (!parser.parse(words)) {
        line.action = CommandLine::Action::Mistake;
        line.mistake = parser.errorText();
        return line;
    }
    if (parser.isSet(kHelp)) {
        line.action = CommandLine::Action::Help;
        return line;
    }
    if (parser.isSet(kVersion)) {
        line.action = CommandLine::Action::Version;
        return line;
    }
    const QStringList files = parser.positionalArguments();
    // first needs a non-empty list. Three files give ignoredFiles 2; none leaves the name empty
    // and the count at its default.
    if (!files.isEmpty()) {
        line.file =
            window::NameFromBytes(Absolute(window::BytesFromName(files.first()), workingFolder));
        line.ignoredFiles = static_cast<int>(files.size()) - 1;
    }
    return line;
}

QString HelpText() {
    return QStringLiteral(
        "Usage: brindal [--help] [--version] [FILE]\n"
        "Shows what is inside a Standard MIDI File.\n"
        "\n"
        "  FILE           the MIDI file to choose at start, as \"Get file\" would\n"
        "  -h, --help     show this help and exit\n"
        "  -v, --version  show the version and exit\n"
        "\n"
        "Qt's own options, such as -platform and -style, work as in any Qt program.\n");
}

QString VersionText() {
    return QStringLiteral("brindal " BRINDAL_VERSION "\n");
}

}  // namespace brindal::app

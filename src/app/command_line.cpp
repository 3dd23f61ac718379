#include "app/command_line.h"

#include <QList>
#include <cstddef>
#include <filesystem>
#include <string_view>
#include <variant>

#include "file_names/qt/paths.h"
#include "file_uri/file_uri.h"

namespace brindal::app {

namespace {

// The options that Qt itself takes out of a command line, as Qt 6 reads them on Linux: by the
// application, the widgets, the X11 platform and the QML debugger. Qt takes "--name" for
// "-name" too.
struct QtOption {
    std::string_view name;
    bool takesValue;
};
constexpr QtOption kQtOptions[] = {
    {"-platform", true},
    {"-platformpluginpath", true},
    {"-platformtheme", true},
    {"-plugin", true},
    {"-qwindowgeometry", true},
    {"-geometry", true},
    {"-qwindowtitle", true},
    {"-title", true},
    {"-qwindowicon", true},
    {"-icon", true},
    {"-session", true},
    {"-style", true},
    {"-stylesheet", true},
    {"-display", true},
    {"-name", true},
    {"-visual", true},
    {"-qmljsdebugger", true},
    {"-reverse", false},
    {"-testability", false},
    {"-widgetcount", false},
    {"-nograb", false},
    {"-dograb", false},
};
// The options that Qt also takes with their value after a "=".
constexpr std::string_view kQtJoinedOptions[] = {"-style=", "-stylesheet=", "-qmljsdebugger="};

std::string_view View(const QByteArray& bytes) {
    return {bytes.constData(), static_cast<std::size_t>(bytes.size())};
}

// The option's name as Qt compares it: "--style" is "-style".
std::string_view QtName(const QByteArray& argument) {
    std::string_view name = View(argument);
    if (name.starts_with("--")) {
        name.remove_prefix(1);
    }
    return name;
}

const QtOption* FindQtOption(const QByteArray& argument) {
    for (const QtOption& option : kQtOptions) {
        if (QtName(argument) == option.name) {
            return &option;
        }
    }
    return nullptr;
}

bool IsJoinedQtOption(const QByteArray& argument) {
    for (const std::string_view prefix : kQtJoinedOptions) {
        if (QtName(argument).starts_with(prefix)) {
            return true;
        }
    }
    return false;
}

bool IsFileUri(const QByteArray& argument) {
    return argument.size() >= 5 && argument.first(5).toLower() == "file:";
}

// Why a `file:` URI on the command line is refused, in words for the user.
QString UriRefusalText(file_uri::UriRefusal refusal) {
    switch (refusal) {
        case file_uri::UriRefusal::NotLocal:
            return QStringLiteral("Only a file on this computer can be opened.");
        case file_uri::UriRefusal::UnsafeName:
            return QStringLiteral("The URI names a file that cannot be opened.");
        case file_uri::UriRefusal::Unreadable:
            break;
    }
    return QStringLiteral("The URI cannot be read as the name of a file.");
}

// Takes FILE as given, or the file its `file:` URI names.
void TakeFile(const QByteArray& argument, CommandLine& line) {
    if (!IsFileUri(argument)) {
        line.file = file_names::NameFromBytes(argument);
        return;
    }
    const auto local = file_uri::LocalFileFromUri(View(argument));
    if (const auto* refusal = std::get_if<file_uri::UriRefusal>(&local)) {
        line.refusal = UriRefusalText(*refusal);
        return;
    }
    line.file = file_names::NameFromPath(std::get<std::filesystem::path>(local));
}

CommandLine Mistake(const QString& what) {
    CommandLine line;
    line.action = CommandLine::Action::Mistake;
    line.mistake = what;
    return line;
}

}  // namespace

CommandLine ReadCommandLine(const std::vector<QByteArray>& arguments) {
    CommandLine line;
    QList<QByteArray> files;
    bool optionsEnd = false;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const QByteArray& argument = arguments[i];
        if (optionsEnd || argument == "-" || !argument.startsWith('-')) {
            files.append(argument);
        } else if (argument == "--") {
            optionsEnd = true;
        } else if (argument == "-h" || argument == "--help") {
            line.action = CommandLine::Action::Help;
        } else if (argument == "-v" || argument == "--version") {
            if (line.action != CommandLine::Action::Help) {
                line.action = CommandLine::Action::Version;
            }
        } else if (const QtOption* option = FindQtOption(argument)) {
            line.qtOptions.push_back(argument);
            if (option->takesValue) {
                if (++i == arguments.size()) {
                    return Mistake(QStringLiteral("the option %1 needs a value")
                                       .arg(file_names::NameFromBytes(argument)));
                }
                line.qtOptions.push_back(arguments[i]);
            }
        } else if (IsJoinedQtOption(argument)) {
            line.qtOptions.push_back(argument);
        } else {
            return Mistake(
                QStringLiteral("unknown option %1").arg(file_names::NameFromBytes(argument)));
        }
    }
    if (line.action == CommandLine::Action::Run && !files.isEmpty()) {
        TakeFile(files.first(), line);
        line.ignoredFiles = static_cast<int>(files.size()) - 1;
    }
    return line;
}

bool NoDisplayFound(const CommandLine& line, const DisplayEnvironment& environment) {
    QByteArray platforms = environment.platform;
    bool displayNamed = false;
    for (std::size_t i = 0; i < line.qtOptions.size(); ++i) {
        const QtOption* option = FindQtOption(line.qtOptions[i]);
        if (option == nullptr || !option->takesValue || i + 1 == line.qtOptions.size()) {
            continue;
        }
        const QByteArray& value = line.qtOptions[++i];
        if (option->name == "-platform") {
            platforms = value;
        } else if (option->name == "-display") {
            displayNamed = true;
        }
    }
    const bool x11 = !environment.display.isEmpty() || displayNamed;
    const bool wayland = !environment.waylandDisplay.isEmpty();
    if (platforms.isEmpty()) {
        // Qt's own choice is X11's platform, or Wayland's in a Wayland session.
        return !x11 && !wayland;
    }
    // A platform may be given with its parameters, "xcb:..."; several are tried in turn.
    for (const QByteArray& platform : platforms.split(';')) {
        const QByteArray name = platform.split(':').first();
        const bool found = name == "xcb" ? x11 : name.startsWith("wayland") ? wayland : true;
        if (found) {
            return false;
        }
    }
    return true;
}

QString HelpText() {
    return QStringLiteral(
        "Usage: brindal [--help] [--version] [FILE]\n"
        "Shows what is inside a Standard MIDI File.\n"
        "\n"
        "  FILE           the MIDI file to choose at start, as \"Get file\" would, or its\n"
        "                 file: URI; after \"--\" every argument is a file\n"
        "  -h, --help     show this help and exit\n"
        "  -v, --version  show the version and exit\n"
        "\n"
        "Qt's own options, such as -platform and -style, work as in any Qt program.\n");
}

QString VersionText() {
    return QStringLiteral("brindal " BRINDAL_VERSION "\n");
}

}  // namespace brindal::app

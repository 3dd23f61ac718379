#include <QApplication>
#include <QSettings>
#include <QString>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "app/command_line.h"
#include "app/sound_module_service.h"
#include "playback/stream_identity.h"
#ifdef _WIN32
#include "app/parent_console.h"
#include "app/wide_arguments.h"
#endif
#ifndef _WIN32
#include "portal/desktop_file_dialog.h"
#endif
#include "window/dialogs.h"
#include "window/paths.h"
#include "window/quorvel.h"

namespace {

// Brindal keeps no settings and writes no file. Qt's file dialog would store its history and last
// folder among the user's settings whenever it closes, so user-scope settings point at a place
// where no file can ever be made.
void KeepNoSettings() {
    const QString nowhere = QStringLiteral("/dev/null");
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, nowhere);
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, nowhere);
}

// The arguments after the program's name, as the bytes they came in.
std::vector<QByteArray> Arguments(int argc, char* argv[]) {
#ifdef _WIN32
    return brindal::app::WideArguments();
#endif
    std::vector<QByteArray> arguments;
    for (int i = 1; i < argc; ++i) {
        arguments.emplace_back(argv[i]);
    }
    return arguments;
}

QByteArray WorkingFolder() {
    std::error_code error;
    const std::filesystem::path folder = std::filesystem::current_path(error);
    return brindal::window::BytesFromName(brindal::window::NameFromPath(folder));
}

void Print(std::FILE* stream, const QString& text) {
#ifdef _WIN32
    brindal::app::PrintToParentConsole();
#endif
    std::fputs(text.toLocal8Bit().constData(), stream);
}

// What to end with for a command line that asks for no window, if it does.
std::optional<int> Answer(const brindal::app::CommandLine& line) {
    using Action = brindal::app::CommandLine::Action;
    switch (line.action) {
        case Action::Help:
            Print(stdout, brindal::app::HelpText());
            return 0;
        case Action::Version:
            Print(stdout, brindal::app::VersionText());
            return 0;
        case Action::Mistake:
            Print(stderr, QStringLiteral("brindal: ") + line.mistake + QLatin1Char('\n') +
                              brindal::app::HelpText());
            return 2;
        case Action::Run:
            break;
    }
    if (line.ignoredFiles > 0) {
        Print(stderr, QStringLiteral("brindal: only the first file is opened; %1 more ignored\n")
                          .arg(line.ignoredFiles));
    }
    return std::nullopt;
}

}  // namespace

int main(int argc, char* argv[]) {
    // Before Qt starts any thread, which may read the environment while it changes.
    brindal::playback::NameTheStream();
    KeepNoSettings();
    // --help and --version are answered before anything connects to the display, so that they
    // work where there is none. A command line that seems wrong may only hold Qt's own options,
    // which the application takes out of it; it is read again after that.
    const brindal::app::CommandLine early =
        brindal::app::ReadCommandLine(Arguments(argc, argv), WorkingFolder());
    if (early.action == brindal::app::CommandLine::Action::Help ||
        early.action == brindal::app::CommandLine::Action::Version) {
        return *Answer(early);
    }

    QApplication application(argc, argv);
    const brindal::app::CommandLine line =
        brindal::app::ReadCommandLine(Arguments(argc, argv), WorkingFolder());
    if (const std::optional<int> status = Answer(line)) {
        return *status;
    }

    const QString title = QString::fromLatin1(brindal::window::kApplicationTitle);
    QApplication::setApplicationName(title);
    QApplication::setApplicationDisplayName(title);
    // Lets Wayland shells match the window to its menu entry.
    QGuiApplication::setDesktopFileName(QStringLiteral("org.brindal.Brindal"));
    // Fusion draws a button on its palette colour on every desktop, so the back colours show.
    QApplication::setStyle(QStringLiteral("Fusion"));

    // Nothing for sound is loaded until the first playback, so the window is up before any
    // sound library is even mapped.
    brindal::app::SoundModuleService service(
        brindal::app::SoundModuleCandidates(QCoreApplication::applicationDirPath()));
#ifdef _WIN32
    brindal::window::StartFolder start;
    brindal::window::QtFileDialog dial(start);
#else
    brindal::portal::DesktopFileDialog dial;
#endif
    brindal::window::QtMessageBox messages;
    brindal::window::Quorvel window(service, dial, messages);
    window.Form_Load();
    if (!line.file.isEmpty()) {
        window.OpenFile(line.file);
    }
    return QApplication::exec();
}

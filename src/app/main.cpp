#include <QApplication>
#include <QSettings>
#include <QString>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <new>
#include <optional>
#include <vector>

#ifdef __GLIBC__
#include <malloc.h>
#include <sys/resource.h>
#endif

#include "address_space/address_space.h"
#include "app/command_line.h"
#include "app/sound_module_service.h"
#include "file_names/qt/paths.h"
#include "playback/stream_identity.h"
#include "report/report_text.h"
#ifdef _WIN32
#include "app/parent_console.h"
#include "app/wide_arguments.h"
#endif
#ifndef _WIN32
#include "portal/desktop_file_dialog.h"
#include "portal/text_scale.h"
#endif
#include "scanner/examine.h"
#include "window/dialogs.h"
#include "window/quorvel.h"

namespace {

// The exit statuses besides 0 and the usage's 2.
constexpr int kCannotStart = 1;
constexpr int kNoDisplay = 3;

// Well above what the start takes beyond the program's own libraries: Qt's platform and its
// libraries, the fonts, the threads' stacks, the window's images and a first message box. Qt
// does not survive an allocation that fails while it starts (a null icon image given to the
// window system, a platform that cannot load), so a start without this room ends at once.
constexpr std::size_t kStartRoom = std::size_t{64} << 20;

#ifdef __GLIBC__
// Under a limit on the address space, every thread allocates from the one main arena. Otherwise
// glibc gives a thread at its first allocation an arena of its own, 64 MiB of address space,
// whenever twice that is free: a start under a limit just above that lost the room it had kept
// for the rest to Qt's own threads, and crashed painting its first frame, where lower and higher
// limits started.
void ShareOneArenaUnderALimit() {
    rlimit limit{};
    if (getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY) {
        mallopt(M_ARENA_MAX, 1);
    }
}
#endif

// Brindal keeps no settings and writes no file. Qt's file dialog would store its history and last
// folder among the user's settings whenever it closes, so user-scope settings point at a place
// where no file can ever be made.
void KeepNoSettings() {
    const QString nowhere = QStringLiteral("/dev/null");
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, nowhere);
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, nowhere);
}

// Qt's GTK theme, on the desktops that have it, starts GTK in this process, and GTK's bridge would
// show the process on the accessibility bus a second time, as an empty application beside
// Qt's own "Brindal". Qt's accessibility does not go through that bridge.
void KeepGtkOffTheAccessibilityBus() {
    qputenv("NO_AT_BRIDGE", "1");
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

void Print(std::FILE* stream, const QString& text) {
#ifdef _WIN32
    brindal::app::PrintToParentConsole();
#endif
    std::fputs(text.toLocal8Bit().constData(), stream);
}

// Prints an answer on standard output; a text that could not be written all the way is a
// failure, said on standard error.
int Answer(const QString& text) {
    Print(stdout, text);
    if (std::fflush(stdout) != 0 || std::ferror(stdout) != 0) {
        std::fprintf(stderr, "brindal: the answer could not be written to standard output: %s\n",
                     std::strerror(errno));
        return kCannotStart;
    }
    return 0;
}

// What to end with for a command line that asks for no window, if it does.
std::optional<int> Answer(const brindal::app::CommandLine& line) {
    using Action = brindal::app::CommandLine::Action;
    switch (line.action) {
        case Action::Help:
            return Answer(brindal::app::HelpText());
        case Action::Version:
            return Answer(brindal::app::VersionText());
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

#ifndef _WIN32
brindal::app::DisplayEnvironment CurrentDisplayEnvironment() {
    return {qgetenv("DISPLAY"), qgetenv("WAYLAND_DISPLAY"), qgetenv("QT_QPA_PLATFORM")};
}
#endif

// Why the file named on the command line cannot be used, or nothing when it can, in the words
// of the scan that would refuse it.
std::optional<QString> Unusable(const brindal::app::CommandLine& line) {
    if (!line.refusal.isEmpty()) {
        return line.refusal;
    }
    if (line.file.isEmpty()) {
        return std::nullopt;
    }
    const brindal::scanner::ScanReport report =
        brindal::scanner::CheckMidifile(brindal::file_names::ToPath(line.file));
    switch (report.verdict) {
        case brindal::scanner::ScanVerdict::Accepted:
            return std::nullopt;
        case brindal::scanner::ScanVerdict::HeaderRefused:
            return QString::fromStdString(brindal::report::NotMidiLine());
        case brindal::scanner::ScanVerdict::Unreadable:
            break;
    }
    return QString::fromStdString(report.reason);
}

// Says on standard error, before the window shows it too, why the file cannot be used: with
// the file's name, unless a URI named none.
void ReportUnusable(const brindal::app::CommandLine& line, const QString& reason) {
    QByteArray text = "brindal: ";
    if (line.refusal.isEmpty()) {
        text += brindal::file_names::BytesFromName(line.file) + ": ";
    }
    text += reason.toLocal8Bit() + '\n';
    std::fputs(text.constData(), stderr);
}

int Run(int argc, char* argv[]) {
    // Before Qt starts any thread, which may read the environment while it changes.
    brindal::playback::NameTheStream();
#ifdef __GLIBC__
    ShareOneArenaUnderALimit();
#endif
    KeepNoSettings();
    KeepGtkOffTheAccessibilityBus();
    // The command line is read before anything connects to the display, so that --help,
    // --version and a mistake are answered where there is none.
    const brindal::app::CommandLine line = brindal::app::ReadCommandLine(Arguments(argc, argv));
    if (const std::optional<int> status = Answer(line)) {
        return *status;
    }
#ifndef _WIN32
    if (brindal::app::NoDisplayFound(line, CurrentDisplayEnvironment())) {
        std::fputs(
            "brindal: no display was found: neither DISPLAY nor WAYLAND_DISPLAY is set, so the "
            "window cannot open.\n",
            stderr);
        return kNoDisplay;
    }
#endif
    if (!brindal::AddressSpaceFree(kStartRoom)) {
        std::fputs("brindal: there is not enough memory to start.\n", stderr);
        return kCannotStart;
    }

    // Qt is handed its own options and nothing else, so that it takes no file for one of them.
    std::vector<QByteArray> qtArguments{QByteArray(argv[0])};
    qtArguments.insert(qtArguments.end(), line.qtOptions.begin(), line.qtOptions.end());
    std::vector<char*> qtArgv;
    for (QByteArray& argument : qtArguments) {
        qtArgv.push_back(argument.data());
    }
    qtArgv.push_back(nullptr);
    int qtArgc = static_cast<int>(qtArguments.size());
    QApplication application(qtArgc, qtArgv.data());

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
    const std::optional<QString> unusable = Unusable(line);
    if (unusable) {
        ReportUnusable(line, *unusable);
    }
    window.Form_Load();
#ifndef _WIN32
    // An X11 desktop gives its text scale as the display's resolution, which Qt applies to the
    // whole window; under Wayland it is a setting that only the desktop portal tells.
    if (QGuiApplication::platformName().startsWith(QStringLiteral("wayland"))) {
        brindal::portal::AskTextScale(&window,
                                      [&window](double scale) { window.SetTextScale(scale); });
    }
#endif
    try {
        if (!line.refusal.isEmpty()) {
            messages.ShowMessage(&window, title, line.refusal);
        } else if (!line.file.isEmpty()) {
            window.OpenFile(line.file);
        }
    } catch (const std::exception&) {
        // A box that could not be shown for want of memory: standard error has said it.
    }
    return QApplication::exec();
}

}  // namespace

int main(int argc, char* argv[]) {
    // So little memory that even reading the command line failed: the same sentence as the
    // check before Qt, rather than an abort.
    try {
        return Run(argc, argv);
    } catch (const std::bad_alloc&) {
        std::fputs("brindal: there is not enough memory to start.\n", stderr);
        return kCannotStart;
    }
}

#include <QApplication>
#include <QSettings>
#include <QString>

#include "app/sound_module_service.h"
#include "playback/stream_identity.h"
#include "portal/desktop_file_dialog.h"
#include "window/dialogs.h"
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

}  // namespace

int main(int argc, char* argv[]) {
    // Before Qt starts any thread, which may read the environment while it changes.
    brindal::playback::NameTheStream();
    KeepNoSettings();
    QApplication application(argc, argv);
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
    brindal::portal::DesktopFileDialog dial;
    brindal::window::QtMessageBox messages;
    brindal::window::Quorvel window(service, dial, messages);
    window.Form_Load();
    return QApplication::exec();
}

#include <QApplication>
#include <QString>

#include "app/sound_module_service.h"
#include "artwork/qt/sharp_pictures.h"
#include "window/dialogs.h"
#include "window/quorvel.h"

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    const QString title = QString::fromLatin1(brindal::window::kApplicationTitle);
    QApplication::setApplicationName(title);
    QApplication::setApplicationDisplayName(title);
    // Lets Wayland shells match the window to its menu entry.
    QGuiApplication::setDesktopFileName(QStringLiteral("org.brindal.Brindal"));
    // Fusion draws a button on its palette colour on every desktop, so the back colours show.
    QApplication::setStyle(QStringLiteral("Fusion"));
    QApplication::setWindowIcon(
        brindal::artwork::qt::WindowIcon(brindal::artwork::qt::PaintIconImage()));

    // Nothing for sound is loaded until the first playback, so the window is up before any
    // sound library is even mapped.
    brindal::app::SoundModuleService service(
        brindal::app::SoundModuleCandidates(QCoreApplication::applicationDirPath()));
    brindal::window::QtFileDialog dial;
    brindal::window::QtMessageBox messages;
    brindal::window::Quorvel window(service, dial, messages);
    window.Form_Load();
    return QApplication::exec();
}

#include <QApplication>
#include <QString>

#include "artwork/qt/sharp_pictures.h"
#include "playback/fluidsynth/fluidsynth_service.h"
#include "window/dialogs.h"
#include "window/quorvel.h"

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    const QString title = QString::fromLatin1(brindal::window::kApplicationTitle);
    QApplication::setApplicationName(title);
    QApplication::setApplicationDisplayName(title);
    // Fusion draws a button on its palette colour on every desktop, so the back colours show.
    QApplication::setStyle(QStringLiteral("Fusion"));
    QApplication::setWindowIcon(
        brindal::artwork::qt::WindowIcon(brindal::artwork::qt::PaintIconImage()));

    // The service loads nothing until the first playback, so the window is up before any sound
    // library work begins.
    const auto service = brindal::playback::MakeFluidSynthService();
    brindal::window::QtFileDialog dial;
    brindal::window::QtMessageBox messages;
    brindal::window::Quorvel window(*service, dial, messages);
    window.Form_Load();
    return QApplication::exec();
}

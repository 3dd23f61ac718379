// Opens the real main window under the running X server, takes it through a file the way a user
// would, clicking "Get file", "Midi file" and "Scan File", and saves a picture of the window.
// Only the file chooser, answered with the given file, and the sound output, which stays silent,
// stand in for the desktop; everything the picture shows is the program's own.
//
// Usage: brindal_screenshot MIDI_FILE PNG_FILE

#include <QApplication>
#include <QDeadlineTimer>
#include <QFileInfo>
#include <QPixmap>
#include <QPushButton>
#include <QString>
#include <QWindow>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <utility>

#include "playback/media_service.h"
#include "window/dialogs.h"
#include "window/quorvel.h"

namespace {

// Plays nothing, so that the picture can be made where there is no sound device; "Scan File" is
// only offered once a playback has started.
class SilentGraph final : public brindal::playback::MediaGraph {
  public:
    void RenderFile(const std::filesystem::path& file, brindal::playback::ReadyBy) override {
        if (!std::filesystem::is_regular_file(file)) {
            throw brindal::playback::PlaybackError(brindal::playback::PlaybackFailure::NotPlayable);
        }
    }
    void Run() override {}
    void Stop() override {}
    double Duration() const override { return 60.0; }
    double CurrentPosition() const override { return 0.0; }
};

class SilentService final : public brindal::playback::MediaService {
  public:
    std::unique_ptr<brindal::playback::MediaGraph> CreateGraph() override {
        return std::make_unique<SilentGraph>();
    }
};

class PresetFileDialog final : public brindal::window::FileDialog {
  public:
    explicit PresetFileDialog(QString file) : file_(std::move(file)) {}
    std::optional<QString> ShowOpen(QWidget*, const brindal::window::FileFilter&) override {
        return file_;
    }
    // The picture is taken after one choice in the dialog; no other comes.
    void ChosenElsewhere(const QString&) override {}

  private:
    QString file_;
};

// A message box would mean the file was refused, which no picture of the program should show.
class FailingMessageBox final : public brindal::window::MessageBox {
  public:
    void ShowMessage(QWidget*, const QString& title, const QString& text) override {
        std::fprintf(stderr, "brindal_screenshot: the window reported \"%s\": %s\n",
                     qPrintable(title), qPrintable(text));
        shown_ = true;
    }
    bool Shown() const { return shown_; }

  private:
    bool shown_ = false;
};

bool Click(QWidget& window, const char* name) {
    auto* button = window.findChild<QPushButton*>(QString::fromLatin1(name));
    if (button == nullptr || !button->isEnabled()) {
        std::fprintf(stderr, "brindal_screenshot: no enabled button %s\n", name);
        return false;
    }
    button->click();
    return true;
}

// Lets the X server map and draw the window; the picture is taken only once it is on screen.
bool WaitUntilExposed(QWidget& window) {
    const QDeadlineTimer deadline(10000);
    while (!deadline.hasExpired()) {
        QApplication::processEvents(QEventLoop::AllEvents, 50);
        if (window.windowHandle() != nullptr && window.windowHandle()->isExposed()) {
            QApplication::processEvents();
            return true;
        }
    }
    std::fprintf(stderr, "brindal_screenshot: the window never appeared\n");
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s MIDI_FILE PNG_FILE\n", argv[0]);
        return 2;
    }
    SilentService service;
    PresetFileDialog dialog(QFileInfo(QString::fromLocal8Bit(argv[1])).absoluteFilePath());
    FailingMessageBox messages;
    brindal::window::Quorvel window(service, dialog, messages);
    window.Form_Load();
    if (!Click(window, "ResetIt") || !Click(window, "FileGet") || !Click(window, "FileScan") ||
        messages.Shown() || !WaitUntilExposed(window)) {
        return 1;
    }
    if (!window.grab().save(QString::fromLocal8Bit(argv[2]), "PNG")) {
        std::fprintf(stderr, "brindal_screenshot: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}

#pragma once

#include <QMargins>
#include <QString>
#include <QWidget>
#include <exception>
#include <optional>
#include <string_view>

#include "artwork/painter.h"
#include "artwork/qt/image_surface.h"
#include "listing/line_table.h"
#include "playback/media_service.h"
#include "playback/player.h"
#include "scanner/examine.h"
#include "window/dialogs.h"
#include "window/result_list_model.h"

class QLabel;
class QMimeData;
class QPushButton;
class QTimer;

namespace brindal::window {

class ResultListView;

// The application's title: the window's caption and the title of its message boxes.
inline constexpr char kApplicationTitle[] = "Brindal";

// What "Get file" offers: the names of the MIDI files that the program's desktop entry opens,
// ".kar" being one that carries its song's lyrics.
inline const FileFilter kMidiFilter{
    QStringLiteral("Midi file (*.mid*)"),
    {QStringLiteral("*.mid"), QStringLiteral("*.midi"), QStringLiteral("*.kar")}};

// The program's one window. It owns all of the program's state for the life of the program:
// the chosen file, the scanned flag, the scan's state, the listed lines and the player.
//
// Every control carries its name as its objectName. Each handler runs to completion on the
// user-interface thread; a scan never gives control back to the event loop, so no two commands
// ever overlap.
class Quorvel : public QWidget, private playback::PlayerControls {
  public:
    // `bounds` is how much one listing holds; only tests choose other bounds than the usual.
    Quorvel(playback::MediaService& service, FileDialog& Dial, MessageBox& messages,
            QWidget* parent = nullptr, listing::ListingBounds bounds = {});

    // Loads the window and then shows it, centred on the screen.
    void Form_Load();

    void ResetIt_Click();  // "Get file"
    // Chooses `file` as "Get file" does when its dialog chooses it, as for a file named on the
    // command line or dropped on the window; the next "Get file" opens in its folder. A file
    // that is no MIDI file, or cannot be opened, is reported at once, and "Midi file" and "Scan
    // File" stay off until another file is chosen.
    void OpenFile(const QString& file);
    void FileGet_Click();    // "Midi file": plays the chosen file
    void FileScan_Click();   // "Scan File"
    void StopIt_Click();     // "Stop Play"
    void ExitUs_Click();     // "Exit"
    void playTimer_Timer();  // the end-of-play poll

    const QString& CurrentFile() const { return CurrentFile_; }

    // The desktop's text scale, 1 for none: the list's text grows with it, as the desktop's own
    // text does.
    void SetTextScale(double scale);

  protected:
    void closeEvent(QCloseEvent* event) override;
    // One local file dropped on the window is chosen as OpenFile chooses it; the window refuses
    // any other drag.
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    // The buttons and the icon keep their places; the list takes up what the window grew by.
    void resizeEvent(QResizeEvent* event) override;

  private:
    void CreateControls();
    void Form_Unload();
    // What "Get file" does before the file is chosen, and after.
    void BeginNewFile();
    void ShowNewFile();
    void ChooseFile();
    void RefuseUnusableFile();
    bool AnswerDrag(QDropEvent& event);
    // The one local file that the drag over the window carries, read from `data` once a drag.
    const std::optional<QString>& DraggedFile(const QMimeData& data);
    void ForgetDrag();
    void OpenDroppedFile();
    void DialButton();
    void GetButtonPicture();
    void IconMake();
    void ScanCurrentFile();
    void ReportUnscannedFile(const scanner::ScanReport& report);
    void ReportCutListing(scanner::ListingEnd end);
    void Run(void (Quorvel::*command)());
    void ReportFailure(const std::exception& failure);
    void CentreOnScreen();

    void SetFileGetEnabled(bool on) override;
    void SetFileScanEnabled(bool on) override;
    void SetStopItEnabled(bool on) override;
    // Turns one of the switchable buttons on or off. The focus of one turning grey goes to the
    // next button in the Tab order that is on, other than "Exit", or else to "Get file".
    void SetEnabled(QPushButton& button, bool on);
    void SetPlayTimerEnabled(bool on) override;
    void ShowPlaybackProblem(std::string_view reason) override;
    // The tooltips of "Midi file" and "Scan File": what makes a disabled one available again.
    void ShowHints();

    FileDialog& Dial_;
    MessageBox& Messages_;

    QPushButton* ResetIt_ = nullptr;
    QPushButton* FileGet_ = nullptr;
    QPushButton* FileScan_ = nullptr;
    QPushButton* StopIt_ = nullptr;
    QPushButton* ExitUs_ = nullptr;
    QLabel* Pico_ = nullptr;
    ResultListView* Lista_ = nullptr;
    QLabel* Partner_ = nullptr;
    QTimer* playTimer_ = nullptr;
    // The list's distances from the window's edges, as designed.
    QMargins ListaMargins_;

    QString CurrentFile_;
    QString DroppedFile_;  // the file a drop brought, until it is chosen
    // The data of the drag over the window, and the file it carries, as judged when it entered.
    const QMimeData* DragData_ = nullptr;
    std::optional<QString> DragFile_;
    bool Scanned_ = false;
    bool Choosing_ = false;    // the file dialog is up
    QString PlaybackProblem_;  // why the last start failed; empty after one that worked
    bool PlayedOnce_ = false;
    scanner::ScanState ScanState_;
    listing::LineTable LineTable_;
    // Declared after the table it shows, so that it goes first.
    ResultListModel ListaModel_{LineTable_};
    playback::Player Player_;
    // The kept images of the hidden face canvas and of the icon box, and the icon's row counter.
    artwork::qt::ImageSurface PartnerImage_;
    artwork::qt::ImageSurface PicoImage_;
    artwork::IconPainter Icons_;
};

}  // namespace brindal::window

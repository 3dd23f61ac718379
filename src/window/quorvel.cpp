#include "window/quorvel.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QDragLeaveEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QFont>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QResizeEvent>
#include <QScreen>
#include <QTimer>
#include <algorithm>
#include <climits>
#include <cstddef>
#include <exception>
#include <new>
#include <optional>
#include <string>

#include "address_space/address_space.h"
#include "artwork/faces.h"
#include "artwork/qt/sharp_pictures.h"
#include "file_names/qt/paths.h"
#include "report/report_text.h"
#include "window/busy_pointer.h"
#include "window/command_guard.h"
#include "window/dropped_file.h"
#include "window/face_button.h"
#include "window/result_list_view.h"
#include "window/scroll_bar_style.h"

namespace brindal::window {

namespace {

// The layout is drawn in twips; at the usual screen resolution 15 twips make one pixel.
constexpr int kTwipsPerPixel = 15;

constexpr QRect FromTwips(int left, int top, int width, int height) {
    return {left / kTwipsPerPixel, top / kTwipsPerPixel, width / kTwipsPerPixel,
            height / kTwipsPerPixel};
}

// A margin as wide as the one left of the controls, so that the rightmost and lowest controls
// show whole.
constexpr int kMargin = 120 / kTwipsPerPixel;

const QColor kRed(255, 0, 0);
const QColor kLightGrey(192, 192, 192);
const QColor kYellow(255, 255, 0);

constexpr int kPlayPollMilliseconds = 100;

// Room for the window icon's four sizes and the copies the window system's side makes of them,
// with a wide margin, as the message boxes keep.
constexpr std::size_t kIconRoom = std::size_t{32} << 20;

// What makes a disabled button available again.
const QString kScanHint = QStringLiteral("Play the chosen file to make Scan File available");
const QString kScanAfterGetHint =
    QStringLiteral("Use Get file to choose a file, then play it, to make Scan File available");
const QString kPlayAgainHint = QStringLiteral("Use Get file to choose a file to play again");
// "Scan File" on while a start has just failed: the file would have played, but there was no
// sound to play it on.
const QString kScanWithoutSoundHint =
    QStringLiteral("%1: Scan File lists the file without playing it");

void SetBackColour(QWidget& widget, const QColor& colour) {
    QPalette palette = widget.palette();
    palette.setColor(QPalette::Button, colour);
    widget.setPalette(palette);
}

QPushButton* MakeButton(QWidget* window, const char* name, const QString& caption,
                        const QRect& place) {
    auto* button = new FaceButton(caption, window);
    button->setObjectName(QString::fromLatin1(name));
    // Named explicitly: the painted face later replaces the caption, not the name.
    button->setAccessibleName(caption);
    button->setGeometry(place);
    return button;
}

constexpr qreal kListPoints = 8.25;

QFont ListFont(qreal scale = 1.0) {
    QFont font(QStringLiteral("Sans Serif"));
    font.setStyleHint(QFont::SansSerif);
    font.setPointSizeF(kListPoints * scale);
    font.setBold(true);
    return font;
}

// What the user is told of a command that could not finish.
QString FailureText(const std::exception& failure) {
    if (dynamic_cast<const std::bad_alloc*>(&failure) != nullptr) {
        return QStringLiteral("There was not enough memory to finish the command.");
    }
    if (dynamic_cast<const CommandRefused*>(&failure) != nullptr) {
        return QString::fromStdString(failure.what());
    }
    return QStringLiteral("The command could not be finished: %1").arg(failure.what());
}

}  // namespace

Quorvel::Quorvel(playback::MediaService& service, FileDialog& Dial, MessageBox& messages,
                 QWidget* parent, listing::ListingBounds bounds)
    : QWidget(parent),
      Dial_(Dial),
      Messages_(messages),
      LineTable_(bounds),
      Player_(service, *this),
      PartnerImage_(QSize(artwork::kFaceWidth, artwork::kFaceHeight),
                    QGuiApplication::palette().color(QPalette::Window)),
      PicoImage_(QSize(artwork::kIconSize, artwork::kIconSize), Qt::black) {
    CreateControls();
    // The icon stored with the window is the program icon that "Get file" paints into Pico.
    setWindowIcon(artwork::qt::WindowIcon(artwork::qt::PaintIconImage()));
}

void Quorvel::CreateControls() {
    setObjectName(QStringLiteral("Quorvel"));
    setWindowTitle(QString::fromLatin1(kApplicationTitle));
    QPalette colours = palette();
    colours.setColor(QPalette::Window, Qt::black);
    colours.setColor(QPalette::WindowText, kYellow);
    setPalette(colours);
    setAutoFillBackground(true);

    ResetIt_ =
        MakeButton(this, "ResetIt", QStringLiteral("Get file"), FromTwips(120, 120, 975, 480));
    ResetIt_->setToolTip(QStringLiteral("To get a new midi file"));
    SetBackColour(*ResetIt_, kRed);

    FileGet_ =
        MakeButton(this, "FileGet", QStringLiteral("Midi file"), FromTwips(1110, 120, 975, 480));
    FileGet_->setEnabled(false);
    SetBackColour(*FileGet_, kLightGrey);

    FileScan_ =
        MakeButton(this, "FileScan", QStringLiteral("Scan File"), FromTwips(2100, 120, 975, 480));
    FileScan_->setEnabled(false);
    SetBackColour(*FileScan_, kLightGrey);

    StopIt_ =
        MakeButton(this, "StopIt", QStringLiteral("Stop Play"), FromTwips(3090, 120, 975, 480));
    StopIt_->setEnabled(false);

    ExitUs_ = MakeButton(this, "ExitUs", QStringLiteral("Exit"), FromTwips(4080, 120, 975, 480));
    SetBackColour(*ExitUs_, kLightGrey);

    Pico_ = new QLabel(this);
    Pico_->setObjectName(QStringLiteral("Pico"));
    Pico_->setGeometry(FromTwips(5085, 120, 480, 480));
    Pico_->setToolTip(QStringLiteral("Program Icon"));
    Pico_->setAccessibleName(QStringLiteral("Program Icon"));

    Lista_ = new ResultListView(this, [this](const std::function<void()>& command) {
        RunGuarded(command, [this](const std::exception& failure) { ReportFailure(failure); });
    });
    Lista_->setObjectName(QStringLiteral("Lista"));
    Lista_->setAccessibleName(QStringLiteral("Scan results"));
    Lista_->setGeometry(FromTwips(120, 720, 5415, 3765));
    Lista_->setFont(ListFont());
    QPalette listColours = Lista_->palette();
    listColours.setColor(QPalette::Base, Qt::black);
    listColours.setColor(QPalette::Text, kYellow);
    Lista_->setPalette(listColours);
    Lista_->setModel(&ListaModel_);
    UseReadableScrollBars(*Lista_);

    // The canvas the button faces are painted on; it is never shown, and it lies partly outside
    // the window anyway.
    Partner_ = new QLabel(this);
    Partner_->setObjectName(QStringLiteral("Partner"));
    Partner_->setGeometry(FromTwips(5520, 2760, 750, 300));
    const QPalette system = QGuiApplication::palette();
    QPalette canvasColours = Partner_->palette();
    canvasColours.setColor(QPalette::Window, system.color(QPalette::Window));
    canvasColours.setColor(QPalette::WindowText, system.color(QPalette::WindowText));
    Partner_->setPalette(canvasColours);
    Partner_->hide();

    ShowHints();
    setAcceptDrops(true);

    playTimer_ = new QTimer(this);
    playTimer_->setObjectName(QStringLiteral("playTimer"));
    playTimer_->setInterval(kPlayPollMilliseconds);

    QWidget::setTabOrder(ResetIt_, FileGet_);
    QWidget::setTabOrder(FileGet_, FileScan_);
    QWidget::setTabOrder(FileScan_, StopIt_);
    QWidget::setTabOrder(StopIt_, ExitUs_);
    QWidget::setTabOrder(ExitUs_, Lista_);

    // The designed size is the first and the smallest; a larger window gives the list the room.
    const QRect shown = ResetIt_->geometry() | Pico_->geometry() | Lista_->geometry();
    const QSize designed(shown.right() + 1 + kMargin, shown.bottom() + 1 + kMargin);
    setMinimumSize(designed);
    resize(designed);
    ListaMargins_ =
        QMargins(Lista_->x(), Lista_->y(), designed.width() - 1 - Lista_->geometry().right(),
                 designed.height() - 1 - Lista_->geometry().bottom());

    connect(ResetIt_, &QPushButton::clicked, this, [this] { Run(&Quorvel::ResetIt_Click); });
    connect(FileGet_, &QPushButton::clicked, this, [this] { Run(&Quorvel::FileGet_Click); });
    connect(FileScan_, &QPushButton::clicked, this, [this] { Run(&Quorvel::FileScan_Click); });
    connect(StopIt_, &QPushButton::clicked, this, [this] { Run(&Quorvel::StopIt_Click); });
    connect(ExitUs_, &QPushButton::clicked, this, [this] { Run(&Quorvel::ExitUs_Click); });
    connect(playTimer_, &QTimer::timeout, this, [this] { Run(&Quorvel::playTimer_Timer); });
}

void Quorvel::SetTextScale(double scale) {
    Lista_->setFont(ListFont(scale));
}

void Quorvel::resizeEvent(QResizeEvent* event) {
    Lista_->setGeometry(rect().marginsRemoved(ListaMargins_));
    QWidget::resizeEvent(event);
}

void Quorvel::Form_Load() {
    DialButton();
    ResetIt_->setFocus();
    CentreOnScreen();
    show();
}

void Quorvel::DialButton() {
    artwork::qt::PaintButtonFace(PartnerImage_, *ResetIt_, artwork::kResetItFace);
}

void Quorvel::GetButtonPicture() {
    artwork::qt::PaintButtonFace(PartnerImage_, *FileGet_, artwork::kFileGetFace);
    artwork::qt::PaintButtonFace(PartnerImage_, *FileScan_, artwork::kFileScanFace);
    artwork::qt::PaintButtonFace(PartnerImage_, *ExitUs_, artwork::kExitUsFace);
    artwork::qt::PaintButtonFace(PartnerImage_, *StopIt_, artwork::kStopItFace);
}

void Quorvel::IconMake() {
    Icons_.IconMake(PicoImage_);
    Pico_->setPixmap(artwork::qt::SharpPixmap(PicoImage_.Image(), Pico_->devicePixelRatioF()));
    // Qt's X11 window does not survive an allocation failing while it hands the window system
    // the icon's images, so the icon is not set without room for them: the command, or the
    // start, then fails for want of memory as any other allocation would make it.
    if (!AddressSpaceFree(kIconRoom)) {
        throw std::bad_alloc();
    }
    // The window keeps showing the same picture as its icon, rather than losing it.
    setWindowIcon(artwork::qt::WindowIcon(PicoImage_.Image()));
}

void Quorvel::CentreOnScreen() {
    const QRect screenArea = screen()->availableGeometry();
    move(screenArea.center() - QPoint(width() / 2, height() / 2));
}

void Quorvel::ResetIt_Click() {
    if (Choosing_) {
        return;
    }
    BeginNewFile();
    ChooseFile();
    ShowNewFile();
}

void Quorvel::OpenFile(const QString& file) {
    BeginNewFile();
    CurrentFile_ = file;
    Dial_.ChosenElsewhere(file);
    ShowNewFile();
    RefuseUnusableFile();
}

void Quorvel::RefuseUnusableFile() {
    // The dialog offers MIDI files; a file from outside it may be anything, and a user who
    // named it wants to know now, not at the first "Midi file". It is reported as its scan
    // would report it.
    const scanner::ScanReport report = scanner::CheckMidifile(file_names::ToPath(CurrentFile_));
    if (report.verdict == scanner::ScanVerdict::Accepted) {
        return;
    }
    SetFileGetEnabled(false);
    SetFileScanEnabled(false);
    ReportUnscannedFile(report);
}

void Quorvel::BeginNewFile() {
    ListaModel_.Clear();
    Scanned_ = false;
    LineTable_.StartListing();
}

void Quorvel::ShowNewFile() {
    IconMake();
    GetButtonPicture();
    SetStopItEnabled(false);
    SetFileGetEnabled(true);
}

void Quorvel::ChooseFile() {
    // The desktop's chooser runs in another program while this window's events go on: until it
    // answers, only "Exit" and closing the window act.
    Choosing_ = true;
    // A cancelled or failing dialog is quiet, and a refused answer is explained: either way
    // the previous file stays chosen.
    try {
        if (const auto chosen = Dial_.ShowOpen(this, kMidiFilter)) {
            CurrentFile_ = *chosen;
        }
    } catch (const RefusedChoice& refused) {
        Choosing_ = false;
        Messages_.ShowMessage(this, QString::fromLatin1(kApplicationTitle),
                              QString::fromUtf8(refused.what()));
    } catch (const std::exception&) {
    }
    Choosing_ = false;
}

void Quorvel::FileScan_Click() {
    if (Choosing_) {
        return;
    }
    if (!Scanned_) {
        ScanCurrentFile();
    }
    Scanned_ = true;
}

void Quorvel::ScanCurrentFile() {
    scanner::ScanReport report;
    {
        BusyPointer busy;
        report = scanner::ExamineMidifile(file_names::ToPath(CurrentFile_), ScanState_, LineTable_,
                                          [&busy] { busy.Advanced(); });
    }
    // A scan cut short keeps what it found before the failure; show that first, as far as the
    // list has room for it.
    const int accepted = static_cast<int>(std::min<std::size_t>(LineTable_.LineCount(), INT_MAX));
    const int shown = Lista_->RowsWithRoom(accepted);
    ListaModel_.ShowAcceptedLines(shown);
    if (report.verdict != scanner::ScanVerdict::Accepted) {
        ReportUnscannedFile(report);
        SetFileGetEnabled(false);
        SetFileScanEnabled(false);
    } else if (shown < accepted) {
        ReportCutListing(scanner::ListingEnd::OutOfMemory);
    } else if (report.end != scanner::ListingEnd::Whole) {
        ReportCutListing(report.end);
    }
}

void Quorvel::ReportUnscannedFile(const scanner::ScanReport& report) {
    // The name goes in with its own bytes and comes back out with them, as the window holds it.
    const QByteArray name = file_names::BytesFromName(QFileInfo(CurrentFile_).fileName());
    const std::string text = report::UnscannedFileText(report, name.toStdString());
    Messages_.ShowMessage(this, QString::fromLatin1(kApplicationTitle),
                          file_names::NameFromBytes(QByteArray::fromStdString(text)));
}

void Quorvel::ReportCutListing(scanner::ListingEnd end) {
    Messages_.ShowMessage(this, QString::fromLatin1(kApplicationTitle),
                          QString::fromStdString(report::CutListingText(
                              end, LineTable_, static_cast<std::size_t>(ListaModel_.rowCount()))));
}

void Quorvel::Run(void (Quorvel::*command)()) {
    // Qt cannot carry an exception out of an event handler: what a command could not finish is
    // reported instead, and the window carries on.
    RunGuarded([this, command] { (this->*command)(); },
               [this](const std::exception& failure) { ReportFailure(failure); });
}

void Quorvel::ReportFailure(const std::exception& failure) {
    try {
        Messages_.ShowMessage(this, QString::fromLatin1(kApplicationTitle), FailureText(failure));
    } catch (const std::exception&) {
        // Not even the message could be shown; the window still carries on.
    }
}

void Quorvel::FileGet_Click() {
    if (Choosing_) {
        return;
    }
    Player_.StartPlay(file_names::ToPath(CurrentFile_));
}

void Quorvel::StopIt_Click() {
    if (Choosing_) {
        return;
    }
    Player_.StopPlay();
    SetStopItEnabled(false);
}

void Quorvel::playTimer_Timer() {
    Player_.playTimer_Timer();
}

void Quorvel::ExitUs_Click() {
    // Closing runs Form_Unload, which ends the program.
    close();
}

void Quorvel::dragEnterEvent(QDragEnterEvent* event) {
    // X11 hands every drag from another program over in the same data object, so a drag that
    // enters is judged afresh whatever its data's address.
    ForgetDrag();
    AnswerDrag(*event);
}

void Quorvel::dragMoveEvent(QDragMoveEvent* event) {
    AnswerDrag(*event);
}

void Quorvel::dragLeaveEvent(QDragLeaveEvent* event) {
    ForgetDrag();
    QWidget::dragLeaveEvent(event);
}

bool Quorvel::AnswerDrag(QDropEvent& event) {
    // While the desktop's chooser is up, the file comes from it alone.
    if (Choosing_) {
        event.ignore();
        return false;
    }
    return Answer(event, DraggedFile(*event.mimeData()).has_value());
}

const std::optional<QString>& Quorvel::DraggedFile(const QMimeData& data) {
    // Reading a drag's list from another program takes as long as the list is, and the pointer
    // moves many times a second: the list is read and judged once for the drag.
    if (DragData_ != &data) {
        DragFile_ = DroppedFile(data);
        DragData_ = &data;
    }
    return DragFile_;
}

void Quorvel::ForgetDrag() {
    DragData_ = nullptr;
    DragFile_.reset();
}

void Quorvel::dropEvent(QDropEvent* event) {
    const bool taken = AnswerDrag(*event);
    if (taken) {
        DroppedFile_ = *DragFile_;
    }
    ForgetDrag();
    if (taken) {
        Run(&Quorvel::OpenDroppedFile);
    }
}

void Quorvel::OpenDroppedFile() {
    OpenFile(DroppedFile_);
}

void Quorvel::closeEvent(QCloseEvent* event) {
    Form_Unload();
    event->accept();
}

void Quorvel::Form_Unload() {
    // Dropping the graph silences it; nothing is stopped first.
    Player_.ReleasePlayer();
    // Queued, so that the program ends once the window has finished closing.
    QMetaObject::invokeMethod(QCoreApplication::instance(), &QCoreApplication::quit,
                              Qt::QueuedConnection);
}

void Quorvel::SetFileGetEnabled(bool on) {
    SetEnabled(*FileGet_, on);
    // The reason belongs to the start that failed; a new choice leaves it behind.
    if (on) {
        PlaybackProblem_.clear();
    }
    ShowHints();
}
void Quorvel::SetFileScanEnabled(bool on) {
    SetEnabled(*FileScan_, on);
    ShowHints();
}
void Quorvel::SetStopItEnabled(bool on) {
    SetEnabled(*StopIt_, on);
}

void Quorvel::SetEnabled(QPushButton& button, bool on) {
    // Left to Qt, the focus of a button turning grey would pass on to the next one in the Tab
    // order, "Exit" at the end, and the next Space would end the program.
    if (!on && focusWidget() == &button) {
        QPushButton* const order[] = {FileGet_, FileScan_, StopIt_};
        QPushButton* next = ResetIt_;
        bool after = false;
        for (QPushButton* candidate : order) {
            if (after && candidate->isEnabled()) {
                next = candidate;
                break;
            }
            after = after || candidate == &button;
        }
        next->setFocus(Qt::OtherFocusReason);
    }
    button.setEnabled(on);
}

void Quorvel::SetPlayTimerEnabled(bool on) {
    // Enabling a running timer leaves its rhythm alone.
    if (!on) {
        playTimer_->stop();
    } else if (!playTimer_->isActive()) {
        playTimer_->start();
    }
}

void Quorvel::ShowPlaybackProblem(std::string_view reason) {
    PlaybackProblem_ = QString::fromUtf8(reason.data(), static_cast<qsizetype>(reason.size()));
    if (reason.empty()) {
        PlayedOnce_ = true;
    }
    ShowHints();
}

void Quorvel::ShowHints() {
    // With "Midi file" grey too, playing is no way to "Scan File" until "Get file".
    if (FileScan_->isEnabled()) {
        FileScan_->setToolTip(
            PlaybackProblem_.isEmpty() ? QString() : kScanWithoutSoundHint.arg(PlaybackProblem_));
    } else {
        FileScan_->setToolTip(FileGet_->isEnabled() ? kScanHint : kScanAfterGetHint);
    }
    // Why a start failed says more than how to play again.
    if (FileGet_->isEnabled()) {
        FileGet_->setToolTip(QString());
    } else if (!PlaybackProblem_.isEmpty()) {
        FileGet_->setToolTip(PlaybackProblem_);
    } else {
        FileGet_->setToolTip(PlayedOnce_ ? kPlayAgainHint : QString());
    }
}

}  // namespace brindal::window

#include "window/result_list_view.h"

#include <QAction>
#include <QClipboard>
#include <QElapsedTimer>
#include <QEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QStyledItemDelegate>
#include <algorithm>
#include <new>
#include <utility>

#include "address_space/address_space.h"
#include "window/command_guard.h"
#include "window/result_list_model.h"

namespace brindal::window {

namespace {

// Long enough to measure thousands of rows, short enough that clicks and repaints go on.
constexpr qint64 kSliceNanoseconds = 4'000'000;

// What Qt's list takes to lay out a row of uniform size: the row's place in a list that grows by
// doubling, twice over for the moment it grows.
constexpr std::size_t kLayoutBytesPerRow = 16;

// What must stay free once the rows are laid out: a message box, which asks for 32 MiB itself,
// and the painting of the list.
constexpr std::size_t kRoomBesideTheRows = std::size_t{40} << 20;

// What the clipboard takes for each character it offers, beyond the text itself: Qt converts the
// text for each program that pastes it, into a UTF-8 buffer of three bytes a character, and
// cannot fail cleanly there. Where that ran out of memory, the program ended, or the program
// pasting got part of the text with no word of it.
constexpr std::size_t kClipboardBytesPerCharacter = 4;
// And what the hand-over itself takes, whatever the text's length.
constexpr std::size_t kClipboardRoomBeside = std::size_t{8} << 20;

std::size_t LayoutRoom(int rows) {
    return kRoomBesideTheRows + kLayoutBytesPerRow * static_cast<std::size_t>(rows);
}

}  // namespace

// Gives every row the height of an ordinary row and the width of the widest row measured so
// far; the list takes the size of one row for all, so it never asks for each.
class WidestRowDelegate : public QStyledItemDelegate {
  public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QSize hint = QStyledItemDelegate::sizeHint(option, index);
        // An ordinary hint 60 wide, with a widest text of 500 and margins of 6, becomes 506.
        hint.setWidth(std::max(hint.width(), widestText_ + TextMargins(option)));
        return hint;
    }

    int WidestText() const { return widestText_; }
    void Forget() { widestText_ = 0; }
    void Widen(int textWidth) { widestText_ = std::max(widestText_, textWidth); }

  private:
    // The blank the style leaves either side of an item's text.
    static int TextMargins(const QStyleOptionViewItem& option) {
        const QStyle* style = option.widget != nullptr ? option.widget->style() : nullptr;
        const int margin = style != nullptr ? style->pixelMetric(QStyle::PM_FocusFrameHMargin,
                                                                 nullptr, option.widget)
                                            : 0;
        // Qt's common style pads item text by the focus margin plus one pixel on each side, so a
        // margin of 2 gives 6 in all. With less, the widest row would be cut short with an
        // ellipsis.
        return 2 * (margin + 1);
    }

    // In pixels, without margins; it only grows until Forget() clears it.
    int widestText_ = 0;
};

ResultListView::ResultListView(QWidget* parent, Guard guard)
    : QListView(parent),
      guard_(std::move(guard)),
      delegate_(new WidestRowDelegate(this)),
      copy_(new QAction(QStringLiteral("Copy"), this)),
      selectAll_(new QAction(QStringLiteral("Select All"), this)) {
    setUniformItemSizes(true);
    setItemDelegate(delegate_);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);

    copy_->setShortcut(QKeySequence::Copy);
    selectAll_->setShortcut(QKeySequence::SelectAll);
    for (QAction* action : {copy_, selectAll_}) {
        // The keys act only while the list itself has the focus, leaving them free for other
        // widgets.
        action->setShortcutContext(Qt::WidgetShortcut);
        addAction(action);
    }
    setContextMenuPolicy(Qt::ActionsContextMenu);
    connect(copy_, &QAction::triggered, this, &ResultListView::GuardedCopy);
    connect(selectAll_, &QAction::triggered, this, &QAbstractItemView::selectAll);
    UpdateActions();

    // A zero interval fires once the waiting events are handled, so slices alternate with input
    // and painting.
    measuring_.setInterval(0);
    connect(&measuring_, &QTimer::timeout, this, &ResultListView::MeasureSomeRows);
}

void ResultListView::setModel(QAbstractItemModel* model) {
    // The base call comes first because it creates the selection model that is connected below.
    QListView::setModel(model);
    connect(model, &QAbstractItemModel::rowsInserted, this, &ResultListView::RowsAdded);
    connect(model, &QAbstractItemModel::rowsRemoved, this, &ResultListView::MeasureAgain);
    connect(model, &QAbstractItemModel::modelReset, this, &ResultListView::MeasureAgain);
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &ResultListView::UpdateActions);
    MeasureAgain();
}

int ResultListView::RowsWithRoom(int rows) const {
    if (AddressSpaceFree(LayoutRoom(rows))) {
        return rows;
    }
    // The most rows that fit lie between none and all; the address space can be asked again.
    int fits = 0;
    int fitsNot = rows;
    while (fitsNot - fits > 1) {
        const int middle = fits + (fitsNot - fits) / 2;
        (AddressSpaceFree(LayoutRoom(middle)) ? fits : fitsNot) = middle;
    }
    return fits;
}

int ResultListView::RowCount() const {
    // The constructor already calls UpdateActions(), before a model is set; zero rows then keep
    // Select All disabled.
    return model() != nullptr ? model()->rowCount(rootIndex()) : 0;
}

QString ResultListView::SelectedText() const {
    QModelIndexList rows = selectionModel()->selectedRows();
    // The selection lists rows in the order they were selected, which need not be list order.
    std::sort(rows.begin(), rows.end(),
              [](const QModelIndex& a, const QModelIndex& b) { return a.row() < b.row(); });
    // A row shows no more characters than its line has bytes, so the line lengths give the room.
    std::uint64_t bytes = 0;
    // Adding up lengths first refuses an oversized copy before any display text is built.
    for (const QModelIndex& row : rows) {
        bytes += row.data(ResultListModel::kLineBytesRole).toULongLong();
    }
    if (bytes > kMostCopiedBytes) {
        // The size is rounded up, so one byte over 16 MiB reads as 17 MiB and not as the permitted
        // 16. A selection of exactly 16 MiB passes.
        throw CommandRefused(
            QStringLiteral("The selection is too large to copy: its rows hold %1 MiB of text, "
                           "and one copy takes at most %2 MiB. Select fewer rows.")
                .arg((bytes + (1u << 20) - 1) >> 20)
                .arg(kMostCopiedBytes >> 20)
                .toStdString());
    }
    QString text;
    // One extra place per row covers the line feeds: three rows of 10 bytes reserve 33 and use at
    // most 32.
    text.reserve(static_cast<qsizetype>(bytes + rows.size()));
    for (qsizetype i = 0; i < rows.size(); ++i) {
        if (i > 0) {
            text += QLatin1Char('\n');
        }
        text += rows[i].data(Qt::DisplayRole).toString();
    }
    return text;
}

void ResultListView::CopySelection() const {
    if (!selectionModel()->hasSelection()) {
        return;
    }
    const QString text = SelectedText();
    // A copy is whole or not made at all.
    if (!AddressSpaceFree(kClipboardRoomBeside +
                          kClipboardBytesPerCharacter * static_cast<std::size_t>(text.size()))) {
        throw std::bad_alloc();
    }
    QGuiApplication::clipboard()->setText(text);
}

void ResultListView::GuardedCopy() const {
    if (guard_) {
        guard_([this] { CopySelection(); });
    } else {
        // Without a guard, a CommandRefused passes on to whoever called.
        CopySelection();
    }
}

void ResultListView::keyPressEvent(QKeyEvent* event) {
    // The view on its own would copy the current row only, selected or not.
    if (event->matches(QKeySequence::Copy)) {
        // An enabled Copy action takes the key as its shortcut first. With nothing selected the
        // action is disabled and the key arrives here, where accepting it without copying keeps
        // the base class away from it.
        GuardedCopy();
        event->accept();
        return;
    }
    QListView::keyPressEvent(event);
}

void ResultListView::paintEvent(QPaintEvent* event) {
    QListView::paintEvent(event);
    // Measuring waits until the new rows are on screen, so that they appear at once.
    if (measureAfterPaint_) {
        // Cleared first, so that later paints don't start the timer again.
        measureAfterPaint_ = false;
        measuring_.start();
    }
}

void ResultListView::changeEvent(QEvent* event) {
    QListView::changeEvent(event);
    // Both the text widths and the style's margin may have changed, so the old widths no longer
    // hold.
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) {
        MeasureAgain();
    }
}

void ResultListView::RowsAdded() {
    // Laid out now, while the room for it found before the rows came is still there, rather
    // than from a timer once something else may have taken it.
    executeDelayedItemsLayout();
    UpdateActions();
    measureAfterPaint_ = true;
    viewport()->update();
}

void ResultListView::MeasureAgain() {
    // A model reset clears the selection without a selectionChanged signal, so the actions are
    // brought up to date here.
    UpdateActions();
    measured_ = 0;
    // Forgetting the old maximum is what lets the sideways range shrink again.
    delegate_->Forget();
    scheduleDelayedItemsLayout();
    measureAfterPaint_ = true;
    viewport()->update();
}

void ResultListView::MeasureSomeRows() {
    const int rows = RowCount();
    const QFontMetrics metrics = fontMetrics();
    const int before = delegate_->WidestText();
    QElapsedTimer slice;
    slice.start();
    while (measured_ < rows && slice.nsecsElapsed() < kSliceNanoseconds) {
        // The clock is read once per batch, not per row: 600 rows go in batches ending at 256, 512
        // and 600, and a slice can overrun by one batch at most.
        const int end = std::min(rows, measured_ + 256);
        for (; measured_ < end; ++measured_) {
            const QString text =
                model()->index(measured_, modelColumn(), rootIndex()).data().toString();
            delegate_->Widen(metrics.horizontalAdvance(text));
        }
    }
    // A new layout is needed only when this slice found a wider row.
    if (delegate_->WidestText() != before) {
        scheduleDelayedItemsLayout();
    }
    if (measured_ >= rows) {
        measuring_.stop();
    }
}

void ResultListView::UpdateActions() {
    copy_->setEnabled(selectionModel() != nullptr && selectionModel()->hasSelection());
    selectAll_->setEnabled(RowCount() > 0);
}

}  // namespace brindal::window

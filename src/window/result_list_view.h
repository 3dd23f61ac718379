#pragma once

#include <QListView>
#include <QTimer>
#include <cstdint>
#include <functional>

class QAction;

namespace brindal::window {

class WidestRowDelegate;

// The result list as the user works with it: rows of one height that scroll sideways as far as
// the widest row reaches, several rows selectable (Shift and Ctrl with the mouse, Ctrl+A), and
// Ctrl+C or the context menu's Copy putting the selected rows on the clipboard as they show.
//
// The widest row is measured in short slices between events once new rows have been painted, so
// that even a million rows appear at once and the sideways range follows a moment later.
class ResultListView : public QListView {
  public:
    // Copy takes at most this much text: a whole listing on the clipboard would take several
    // times the listing's memory, in the program and in every program that pastes it.
    static constexpr std::uint64_t kMostCopiedBytes = std::uint64_t{16} << 20;

    // `guard` runs the user's commands in the list (Copy) so that what they throw is reported.
    using Guard = std::function<void(const std::function<void()>&)>;
    explicit ResultListView(QWidget* parent = nullptr, Guard guard = {});

    void setModel(QAbstractItemModel* model) override;

    // The text of the selected rows in list order, one row to a line, built in one pass into
    // room measured first. Throws CommandRefused for more than kMostCopiedBytes of line text.
    QString SelectedText() const;
    // Puts the selected text on the clipboard, whole: throws std::bad_alloc, leaving the
    // clipboard as it was, without the room that handing it to other programs takes.
    void CopySelection() const;

    // The most of `rows` rows that the list can lay out with the address space there is now,
    // leaving room for a message box and for painting. Qt's list cannot fail cleanly: running out
    // of memory while it lays out its rows ends the program.
    int RowsWithRoom(int rows) const;

    // Whether every row has been measured for the sideways range.
    bool AllRowsMeasured() const { return measured_ >= RowCount(); }

  protected:
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

  private:
    int RowCount() const;
    void RowsAdded();
    void MeasureAgain();
    void MeasureSomeRows();
    void UpdateActions();
    void GuardedCopy() const;

    Guard guard_;
    WidestRowDelegate* delegate_;
    QAction* copy_;
    QAction* selectAll_;
    QTimer measuring_;
    bool measureAfterPaint_ = false;
    int measured_ = 0;  // rows, from the top, whose width is known
};

}  // namespace brindal::window

#pragma once

#include <QAbstractListModel>
#include <climits>

#include "listing/line_table.h"

namespace brindal::window {

// The items of the result list: the first rows of a line table, shown as readable text.
//
// The model keeps no copy: it shows the table's stored byte-character lines and turns each into
// display text only when the view asks for it, so that a long listing costs no more than the
// rows on screen. The rows shown are those the window last told it to show; a scan begins a new
// listing in the table only after the list has been cleared, so the rows always stand for the
// lines that are in the table.
//
// Each row's tooltip holds its whole text, wrapped, so that a row wider than the list can be read
// without scrolling; a row of more than 2,000 characters shows its first 2,000 there, then an
// ellipsis and its length in characters.
class ResultListModel : public QAbstractListModel {
  public:
    // The number of bytes of a row's stored line; the row shows no more characters than that.
    static constexpr int kLineBytesRole = Qt::UserRole + 1;

    explicit ResultListModel(const listing::LineTable& lines, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    // Removes every item from the list.
    void Clear();
    // Appends, in one step, the lines accepted into the table since the list last showed it, up
    // to `most` rows in all.
    void ShowAcceptedLines(int most = INT_MAX);

  private:
    const listing::LineTable& lines_;
    int shown_ = 0;
};

}  // namespace brindal::window

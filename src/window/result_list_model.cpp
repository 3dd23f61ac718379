#include "window/result_list_model.h"

#include <algorithm>
#include <climits>
#include <exception>

#include "listing/display_text.h"

namespace brindal::window {

ResultListModel::ResultListModel(const listing::LineTable& lines, QObject* parent)
    : QAbstractListModel(parent), lines_(lines) {}

int ResultListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : shown_;
}

QVariant ResultListModel::data(const QModelIndex& index, int role) const {
    const auto lines = lines_.Lines();
    if (role != Qt::DisplayRole || !index.isValid() || index.row() >= shown_ ||
        static_cast<std::size_t>(index.row()) >= lines.size()) {
        return {};
    }
    // Asked for while the view paints, where an exception cannot pass: a row that cannot be
    // shown for want of memory shows empty.
    try {
        return QString::fromStdString(listing::DisplayText(lines[index.row()]));
    } catch (const std::exception&) {
        return {};
    }
}

void ResultListModel::Clear() {
    if (shown_ == 0) {
        return;
    }
    beginRemoveRows({}, 0, shown_ - 1);
    shown_ = 0;
    endRemoveRows();
}

void ResultListModel::ShowAcceptedLines() {
    const int accepted = static_cast<int>(std::min<std::size_t>(lines_.LineCount(), INT_MAX));
    if (accepted < shown_) {
        // The table began a new listing under rows still on show: show it afresh.
        beginResetModel();
        shown_ = accepted;
        endResetModel();
        return;
    }
    if (accepted == shown_) {
        return;
    }
    beginInsertRows({}, shown_, accepted - 1);
    shown_ = accepted;
    endInsertRows();
}

}  // namespace brindal::window

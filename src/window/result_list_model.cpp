#include "window/result_list_model.h"

#include <QLocale>
#include <QStringList>
#include <algorithm>
#include <climits>
#include <exception>

#include "listing/display_text.h"

namespace brindal::window {

namespace {

constexpr qsizetype kTooltipLineLength = 80;

// The most characters of a row a tooltip shows: 25 lines of kTooltipLineLength, well within a
// screen, and quick to lay out however long the row.
constexpr qsizetype kTooltipCharacters = 2000;

// The row's text, or for a longer row its first kTooltipCharacters characters, an ellipsis and
// the row's length. A pair of UTF-16 surrogates counts as one character and is never split.
QString TooltipText(const QString& text) {
    if (text.size() <= kTooltipCharacters) {
        return text;
    }
    qsizetype characters = 0;
    qsizetype cut = text.size();
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i).isLowSurrogate() && i > 0 && text.at(i - 1).isHighSurrogate()) {
            continue;
        }
        if (characters == kTooltipCharacters) {
            cut = i;
        }
        ++characters;
    }
    if (characters <= kTooltipCharacters) {
        return text;
    }
    return text.left(cut) + QChar(0x2026) +
           QStringLiteral(" (%1 characters)").arg(QLocale(QLocale::English).toString(characters));
}

// The row's text broken into lines of at most kTooltipLineLength characters, after a blank where
// there is one, as rich text that shows every character and blank literally.
QString WrappedTooltip(const QString& text) {
    QStringList lines;
    qsizetype start = 0;
    while (text.size() - start > kTooltipLineLength) {
        const qsizetype blank = text.lastIndexOf(QLatin1Char(' '), start + kTooltipLineLength - 1);
        qsizetype end = blank > start ? blank + 1 : start + kTooltipLineLength;
        if (text.at(end).isLowSurrogate()) {
            --end;  // a character outside the BMP stays whole
        }
        lines << text.mid(start, end - start).toHtmlEscaped();
        start = end;
    }
    lines << text.mid(start).toHtmlEscaped();
    return QStringLiteral("<p style=\"white-space:pre\">") + lines.join(QStringLiteral("<br>")) +
           QStringLiteral("</p>");
}

}  // namespace

ResultListModel::ResultListModel(const listing::LineTable& lines, QObject* parent)
    : QAbstractListModel(parent), lines_(lines) {}

int ResultListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : shown_;
}

QVariant ResultListModel::data(const QModelIndex& index, int role) const {
    const auto lines = lines_.Lines();
    if ((role != Qt::DisplayRole && role != Qt::ToolTipRole && role != kLineBytesRole) ||
        !index.isValid() || index.row() >= shown_ ||
        static_cast<std::size_t>(index.row()) >= lines.size()) {
        return {};
    }
    if (role == kLineBytesRole) {
        return QVariant::fromValue<qulonglong>(lines[index.row()].size());
    }
    // Asked for while the view paints, where an exception cannot pass: a row that cannot be
    // shown for want of memory shows empty.
    try {
        const QString shown = QString::fromStdString(listing::DisplayText(lines[index.row()]));
        return role == Qt::DisplayRole ? shown : WrappedTooltip(TooltipText(shown));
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

void ResultListModel::ShowAcceptedLines(int most) {
    const int accepted = std::min(
        static_cast<int>(std::min<std::size_t>(lines_.LineCount(), INT_MAX)), std::max(most, 0));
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

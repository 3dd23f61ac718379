/*
 * Decides whether a drag brings exactly one local file and answers the drag event to match.
 * DroppedFile takes the URI list out of the drag's data and FileFromUriList reduces it to a name
 * or nothing. Answer never looks at the data: it relies on the verdict handed in as carriesFile
 * and asks DropActionFor for the action.
 */
#include "window/dropped_file.h"

#include <QDropEvent>
#include <QList>
#include <QMimeData>
#include <string_view>
#include <variant>

#include "file_names/qt/paths.h"
#include "file_uri/file_uri.h"

namespace brindal::window {

std::optional<QString> FileFromUriList(const QByteArray& uriList) {
    // Lines end in CR LF, though LF alone is met too; a line starting with "#" is a comment.
    QList<QByteArray> uris;
    for (QByteArray line : uriList.split('\n')) {
        if (line.endsWith('\r')) {
            line.chop(1);
        }
        if (!line.isEmpty() && !line.startsWith('#')) {
            uris.append(line);
        }
    }
    if (uris.size() != 1) {
        return std::nullopt;
    }
    const auto local = file_uri::LocalFileFromUri(
        std::string_view(uris.first().constData(), static_cast<std::size_t>(uris.first().size())));
    const auto* file = std::get_if<std::filesystem::path>(&local);
    if (file == nullptr) {
        return std::nullopt;
    }
    return file_names::NameFromPath(*file);
}

std::optional<QString> DroppedFile(const QMimeData& data) {
    const QString uriList = QStringLiteral("text/uri-list");
    if (!data.hasFormat(uriList)) {
        return std::nullopt;
    }
    return FileFromUriList(data.data(uriList));
}

std::optional<Qt::DropAction> DropActionFor(const QDropEvent& event, bool carriesFile) {
    if (!carriesFile) {
        return std::nullopt;
    }
    // Copy is preferred to link; a drag that offers only a move gets nothing.
    for (const Qt::DropAction action : {Qt::CopyAction, Qt::LinkAction}) {
        if (event.possibleActions().testFlag(action)) {
            return action;
        }
    }
    return std::nullopt;
}

bool Answer(QDropEvent& event, bool carriesFile) {
    const std::optional<Qt::DropAction> action = DropActionFor(event, carriesFile);
    if (!action) {
        event.ignore();
        return false;
    }
    // Set explicitly, since the action the drag proposes may be a move.
    event.setDropAction(*action);
    event.accept();
    return true;
}

}  // namespace brindal::window

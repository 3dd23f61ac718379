#pragma once

#include <QByteArray>
#include <QString>
#include <Qt>
#include <optional>

class QDropEvent;
class QMimeData;

namespace brindal::window {

// The one local file that a "text/uri-list" names, as a file manager drags it: a single file:
// URL with no host but this machine's "localhost", its path an absolute name whose bytes the URL
// percent-encodes, each kept as it is (a name that is not valid UTF-8 too). Nothing for several
// URLs, for another scheme or a remote host, for a relative path, or for a path that holds a
// NUL or an encoded slash, which no file name can.
std::optional<QString> FileFromUriList(const QByteArray& uriList);

// What a drag carries, if it is one local file.
std::optional<QString> DroppedFile(const QMimeData& data);

// How a drop is taken: the file is only read, so never moved, which would have the file manager
// delete it. Nothing, when the drag offers no such action or, as its judged list says
// (`carriesFile`), no single local file.
std::optional<Qt::DropAction> DropActionFor(const QDropEvent& event, bool carriesFile);

// Accepts the drag with the action it may take, or refuses it.
bool Answer(QDropEvent& event, bool carriesFile);

}  // namespace brindal::window

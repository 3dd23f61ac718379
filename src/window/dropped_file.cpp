#include "window/dropped_file.h"

#include <QList>
#include <QMimeData>

#include "window/paths.h"

namespace brindal::window {

namespace {

int HexValue(char digit) {
    if (digit >= '0' && digit <= '9') {
        return digit - '0';
    }
    if (digit >= 'a' && digit <= 'f') {
        return digit - 'a' + 10;
    }
    if (digit >= 'A' && digit <= 'F') {
        return digit - 'A' + 10;
    }
    return -1;
}

// The bytes a percent-encoded path stands for; nothing when an escape is broken or stands for
// a NUL or a slash.
std::optional<QByteArray> DecodedPath(const QByteArray& encoded) {
    QByteArray bytes;
    bytes.reserve(encoded.size());
    for (qsizetype at = 0; at < encoded.size(); ++at) {
        if (encoded[at] != '%') {
            bytes.append(encoded[at]);
            continue;
        }
        if (at + 2 >= encoded.size()) {
            return std::nullopt;
        }
        const int high = HexValue(encoded[at + 1]);
        const int low = HexValue(encoded[at + 2]);
        if (high < 0 || low < 0) {
            return std::nullopt;
        }
        const char byte = static_cast<char>(high * 16 + low);
        if (byte == '\0' || byte == '/') {
            return std::nullopt;
        }
        bytes.append(byte);
        at += 2;
    }
    return bytes;
}

}  // namespace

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
    const QByteArray& uri = uris.first();
    const QByteArray scheme("file://");
    if (!uri.left(scheme.size()).toLower().startsWith(scheme)) {
        return std::nullopt;
    }
    QByteArray rest = uri.mid(scheme.size());
    const qsizetype pathStart = rest.indexOf('/');
    if (pathStart < 0) {
        return std::nullopt;
    }
    const QByteArray host = rest.left(pathStart).toLower();
    if (!host.isEmpty() && host != "localhost") {
        return std::nullopt;
    }
    const QByteArray path = rest.mid(pathStart);
    if (path.contains('?') || path.contains('#')) {
        return std::nullopt;
    }
    const std::optional<QByteArray> bytes = DecodedPath(path);
    if (!bytes) {
        return std::nullopt;
    }
    return NameFromBytes(*bytes);
}

std::optional<QString> DroppedFile(const QMimeData& data) {
    const QString uriList = QStringLiteral("text/uri-list");
    if (!data.hasFormat(uriList)) {
        return std::nullopt;
    }
    return FileFromUriList(data.data(uriList));
}

}  // namespace brindal::window

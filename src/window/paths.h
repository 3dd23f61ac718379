#pragma once

#include <QByteArray>
#include <QString>
#include <filesystem>

namespace brindal::window {

// A file name is a string of bytes, and not every one of them is valid UTF-8: an old archive's
// "caf\xe9.mid" is not. Qt decodes names as UTF-8 and turns each such byte into U+FFFD, which
// cannot be turned back, so that such a name could never be opened again. Brindal carries a name
// in a QString instead as follows: the bytes that are valid UTF-8 as their characters, and each
// other byte b (always 0x80 or above) as the lone surrogate U+DC00 + b, which no valid UTF-8
// can produce. The two conversions undo each other for every string of bytes.
QString NameFromBytes(const QByteArray& bytes);
QByteArray BytesFromName(const QString& name);

// The file a name stands for, with the name's own bytes, and back.
std::filesystem::path ToPath(const QString& name);
QString NameFromPath(const std::filesystem::path& path);

}  // namespace brindal::window

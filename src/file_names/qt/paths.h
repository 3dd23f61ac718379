#pragma once

#include <QByteArray>
#include <QString>
#include <filesystem>

namespace brindal::file_names {

// A file name in a QString that keeps every byte of it, by the rules of name_bytes.h.
QString NameFromBytes(const QByteArray& bytes);
QByteArray BytesFromName(const QString& name);

// The file a name stands for, with the name's own bytes, and back.
std::filesystem::path ToPath(const QString& name);
QString NameFromPath(const std::filesystem::path& path);

// The name a Qt dialog reported, with the file system's own bytes where Qt put U+FFFD: in each
// folder on the way, the one entry that Qt shows under that name. A part that no entry, or more
// than one, shows as is stays as Qt gave it.
QString NameQtShowed(const QString& shown);

}  // namespace brindal::file_names

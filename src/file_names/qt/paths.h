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

}  // namespace brindal::file_names

/*
 * Converts file names between QString, bytes and filesystem paths. Outside Windows the path
 * conversions go through the byte conversions, so a name that is not valid UTF-8 still leads back
 * to the same file.
 */
#include "file_names/qt/paths.h"

#include <QFile>
#include <string>
#include <string_view>

#include "file_names/name_bytes.h"

namespace brindal::file_names {

QString NameFromBytes(const QByteArray& bytes) {
    return QString::fromStdU16String(NameUnitsFromBytes(
        std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size()))));
}

QByteArray BytesFromName(const QString& name) {
    // QString's units are 16 bits wide but typed differently, hence the cast. The view borrows
    // from `name`, which outlives the call.
    const std::string bytes = BytesFromNameUnits(std::u16string_view(
        reinterpret_cast<const char16_t*>(name.utf16()), static_cast<std::size_t>(name.size())));
    return QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

std::filesystem::path ToPath(const QString& name) {
#ifdef _WIN32
    // Windows names files in UTF-16, which a path holds as it is.
    return std::filesystem::path(name.toStdWString());
#else
    return std::filesystem::path(BytesFromName(name).toStdString());
#endif
}

QString NameFromPath(const std::filesystem::path& path) {
#ifdef _WIN32
    return QString::fromStdWString(path.native());
#else
    const std::string& bytes = path.native();
    // QByteArray copies the bytes, so nothing returned depends on `path`.
    return NameFromBytes(QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())));
#endif
}

}  // namespace brindal::file_names

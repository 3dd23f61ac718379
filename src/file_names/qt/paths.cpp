#include "file_names/qt/paths.h"

#include <QFile>
#include <QStringList>
#include <string>
#include <string_view>
#include <system_error>

#include "file_names/name_bytes.h"

namespace brindal::file_names {

namespace {

#ifndef _WIN32
constexpr char16_t kReplacement = 0xFFFD;

// The entry of `folder` that Qt shows as `shown`, when there is exactly one.
QString OnlyEntryShownAs(const QString& folder, const QString& shown) {
    QString found;
    std::error_code error;
    const std::filesystem::path where = folder.isEmpty() ? "/" : ToPath(folder);
    for (std::filesystem::directory_iterator entries(where, error), end; !error && entries != end;
         entries.increment(error)) {
        const std::string bytes = entries->path().filename().native();
        const QByteArray name(bytes.data(), static_cast<qsizetype>(bytes.size()));
        if (QFile::decodeName(name) == shown) {
            if (!found.isNull()) {
                return {};
            }
            found = NameFromBytes(name);
        }
    }
    return found;
}
#endif

}  // namespace

QString NameFromBytes(const QByteArray& bytes) {
    return QString::fromStdU16String(NameUnitsFromBytes(
        std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size()))));
}

QByteArray BytesFromName(const QString& name) {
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
    return NameFromBytes(QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())));
#endif
}

QString NameQtShowed(const QString& shown) {
#ifdef _WIN32
    // Qt reads Windows' UTF-16 names without loss, so what it shows is the name.
    return shown;
#else
    if (!shown.contains(QChar(kReplacement)) || !shown.startsWith(QLatin1Char('/'))) {
        return shown;
    }
    QStringList parts = shown.split(QLatin1Char('/'));
    QString folder;
    for (qsizetype i = 1; i < parts.size(); ++i) {
        if (parts[i].contains(QChar(kReplacement))) {
            const QString found = OnlyEntryShownAs(folder, parts[i]);
            if (!found.isNull()) {
                parts[i] = found;
            }
        }
        folder += QLatin1Char('/') + parts[i];
    }
    return parts.join(QLatin1Char('/'));
#endif
}

}  // namespace brindal::file_names

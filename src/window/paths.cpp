#include "window/paths.h"

#include <QByteArray>
#include <QFile>

namespace brindal::window {

std::filesystem::path ToPath(const QString& name) {
#ifdef _WIN32
    // Windows names files in UTF-16, which a path holds as it is.
    return std::filesystem::path(name.toStdWString());
#else
    return std::filesystem::path(QFile::encodeName(name).toStdString());
#endif
}

}  // namespace brindal::window

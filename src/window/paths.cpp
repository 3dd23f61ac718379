#include "window/paths.h"

#include <QByteArray>
#include <QFile>

namespace brindal::window {

std::filesystem::path ToPath(const QString& name) {
    return std::filesystem::path(QFile::encodeName(name).toStdString());
}

}  // namespace brindal::window

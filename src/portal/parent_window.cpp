#include "portal/parent_window.h"

#include <QGuiApplication>
#include <QWidget>

namespace brindal::portal {

ParentWindow::ParentWindow(const QWidget* parent) {
    if (parent == nullptr) {
        return;
    }
    if (QGuiApplication::platformName() == QLatin1String("xcb")) {
        handle_ = QStringLiteral("x11:") + QString::number(parent->window()->winId(), 16);
    }
}

ParentWindow::~ParentWindow() = default;

}  // namespace brindal::portal

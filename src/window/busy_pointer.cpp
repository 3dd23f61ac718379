#include "window/busy_pointer.h"

#include <QCursor>
#include <QGuiApplication>

namespace brindal::window {

BusyPointer::~BusyPointer() {
    if (shown_) {
        QGuiApplication::restoreOverrideCursor();
    }
}

void BusyPointer::Advanced(Clock::time_point now) {
    if (shown_ || now - start_ < kDelay) {
        return;
    }
    QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    shown_ = true;
}

}  // namespace brindal::window

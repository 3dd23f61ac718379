#include "window/busy_pointer.h"

#ifndef _WIN32
#include <dlfcn.h>
#include <qpa/qplatformnativeinterface.h>
#endif

#include <QCursor>
#include <QGuiApplication>

namespace brindal::window {

namespace {

// Qt's Wayland platform queues requests and sends them when the event loop next waits, which a
// long piece of work holds off until it ends: the busy pointer and the arrow that ends it would
// reach the compositor together. The queue is flushed here, with libwayland's own call from the
// library that Qt's Wayland platform has already loaded; on X11 and Windows there is nothing to
// do.
void SendToWindowSystem() {
#ifndef _WIN32
    if (!QGuiApplication::platformName().startsWith(QLatin1String("wayland"))) {
        return;
    }
    QPlatformNativeInterface* native = QGuiApplication::platformNativeInterface();
    void* display =
        native != nullptr ? native->nativeResourceForIntegration("wl_display") : nullptr;
    using Flush = int (*)(void*);
    static const Flush flush = [] {
        void* library = dlopen("libwayland-client.so.0", RTLD_LAZY | RTLD_NOLOAD);
        return library != nullptr ? reinterpret_cast<Flush>(dlsym(library, "wl_display_flush"))
                                  : nullptr;
    }();
    if (display != nullptr && flush != nullptr) {
        flush(display);
    }
#endif
}

}  // namespace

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
    SendToWindowSystem();
    shown_ = true;
}

}  // namespace brindal::window

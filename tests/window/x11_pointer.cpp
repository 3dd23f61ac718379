#include "tests/window/x11_pointer.h"

#include <X11/Xlib.h>
#include <X11/extensions/Xfixes.h>

namespace brindal::window::testing {

struct X11Pointer::Connection {
    Display* display = nullptr;
    bool fixes = false;
};

X11Pointer::X11Pointer() : connection_(std::make_unique<Connection>()) {
    connection_->display = XOpenDisplay(nullptr);
    int eventBase = 0;
    int errorBase = 0;
    connection_->fixes = connection_->display != nullptr &&
                         XFixesQueryExtension(connection_->display, &eventBase, &errorBase);
}

X11Pointer::~X11Pointer() {
    if (connection_->display != nullptr) {
        XCloseDisplay(connection_->display);
    }
}

bool X11Pointer::Connected() const {
    return connection_->fixes;
}

void X11Pointer::MoveTo(int x, int y) {
    Display* display = connection_->display;
    XWarpPointer(display, None, DefaultRootWindow(display), 0, 0, 0, 0, x, y);
    XSync(display, False);
}

unsigned long X11Pointer::ShownCursor() {
    XFixesCursorImage* image = XFixesGetCursorImage(connection_->display);
    const unsigned long serial = image != nullptr ? image->cursor_serial : 0;
    XFree(image);
    return serial;
}

}  // namespace brindal::window::testing

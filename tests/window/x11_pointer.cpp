/*
 * Moves the X pointer and fingerprints the cursor on show, over a display connection opened in the
 * constructor and closed in the destructor. Callers check Connected() first, since MoveTo and
 * ShownCursor use the display unchecked.
 */
#include "tests/window/x11_pointer.h"

#include <X11/Xlib.h>
#include <X11/extensions/Xfixes.h>

#include <cstddef>

namespace brindal::testing {

struct X11Pointer::Connection {
    Display* display = nullptr;
    bool fixes = false;
};

X11Pointer::X11Pointer() : connection_(std::make_unique<Connection>()) {
    connection_->display = XOpenDisplay(nullptr);
    int eventBase = 0;
    int errorBase = 0;
    // The null test comes first, so a true value also means the display is open.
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
    // Xlib buffers requests; this waits until the server has handled the move.
    XSync(display, False);
}

void X11Pointer::RoundTrip(_XDisplay* display) {
    XSync(display, False);
}

std::uint64_t X11Pointer::ShownCursor() {
    XFixesCursorImage* image = XFixesGetCursorImage(connection_->display);
    if (image == nullptr) {
        return 0;
    }
    // FNV-1a over the size, the hot spot and the pixels.
    std::uint64_t print = 14695981039346656037u;
    const auto mix = [&print](std::uint64_t value) {
        print ^= value;
        print *= 1099511628211u;
    };
    mix(image->width);
    mix(image->height);
    mix(image->xhot);
    mix(image->yhot);
    // Widened first, as two unsigned shorts multiply as int, which 65535 * 65535 would overflow.
    for (std::size_t i = 0; i < std::size_t{image->width} * image->height; ++i) {
        mix(image->pixels[i]);
    }
    XFree(image);
    return print;
}

}  // namespace brindal::testing

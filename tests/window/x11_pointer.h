#pragma once

// The pointer as another X client sees it. Kept apart from the Qt code, since Xlib's macros
// clash with Qt's headers.

#include <cstdint>
#include <memory>

struct _XDisplay;

namespace brindal::testing {

class X11Pointer {
  public:
    // Connects to the display DISPLAY names; check Connected().
    X11Pointer();
    ~X11Pointer();
    X11Pointer(const X11Pointer&) = delete;
    X11Pointer& operator=(const X11Pointer&) = delete;

    // Whether the connection is up and the server can tell the cursor it shows.
    bool Connected() const;
    // Moves the pointer to (x, y) on the screen and waits until the server has done it.
    void MoveTo(int x, int y);
    // What the server shows for the pointer now: a fingerprint of the cursor's image, 0 when
    // there is none to be had.
    std::uint64_t ShownCursor();

    // Waits until the server has handled every request sent so far on another client's
    // connection, without reading any of that client's events.
    static void RoundTrip(_XDisplay* display);

  private:
    struct Connection;
    std::unique_ptr<Connection> connection_;
};

}  // namespace brindal::testing

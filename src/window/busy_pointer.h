#pragma once

#include <chrono>

namespace brindal::window {

// The system's busy pointer over the program's windows while a long piece of work runs inside
// one handler. The work reports its progress now and then; once it has run for longer than
// kDelay, the busy pointer is set and stays until this object goes. Work that ends sooner never
// changes the pointer, so quick scans do not make it flicker.
//
// Setting the pointer runs no event loop, so no command, timer tick or repaint can come in
// between; the window system is told at once (the X11 platform sends a pointer change straight
// away rather than at the next turn of the loop, and on Wayland the request is flushed).
class BusyPointer {
  public:
    using Clock = std::chrono::steady_clock;
    static constexpr std::chrono::milliseconds kDelay{200};

    explicit BusyPointer(Clock::time_point start = Clock::now()) : start_(start) {}
    ~BusyPointer();
    BusyPointer(const BusyPointer&) = delete;
    BusyPointer& operator=(const BusyPointer&) = delete;

    // The work has moved on; `now` is when.
    void Advanced(Clock::time_point now = Clock::now());

  private:
    Clock::time_point start_;
    bool shown_ = false;
};

}  // namespace brindal::window

// The busy pointer while the work runs, on a Wayland compositor: the window takes the pointer,
// the busy pointer is set and the work holds the event loop off for a while before it ends.
// busy_pointer_on_wayland.sh reads in the compositor's log when each pointer change arrived.
#include <gtest/gtest.h>

#include <QTest>
#include <QWidget>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <thread>

#include "window/busy_pointer.h"

namespace {

// The time as the protocol log of libwayland shows it: the real-time clock's microseconds, cut
// to 32 bits, in milliseconds.
double LogTime() {
    const auto micro = std::chrono::duration_cast<std::chrono::microseconds>(
                           std::chrono::system_clock::now().time_since_epoch())
                           .count();
    return static_cast<std::uint32_t>(micro) / 1000.0;
}

TEST(BusyPointerOnWayland, IsSetWhileTheWorkHoldsTheEventLoopOff) {
    QWidget window;
    window.showFullScreen();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // The pointer already lies over the screen, which the window fills.
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.underMouse(); }, 10000));
    std::puts("pointer in");
    std::fflush(stdout);
    QTest::qWait(500);
    const auto start = brindal::window::BusyPointer::Clock::now();
    {
        brindal::window::BusyPointer pointer(start);
        const double from = LogTime();
        pointer.Advanced(start + brindal::window::BusyPointer::kDelay);
        // Work that gives the event loop no turn.
        std::this_thread::sleep_for(std::chrono::milliseconds(600));
        std::printf("work from %.3f to %.3f\n", from, LogTime());
        std::fflush(stdout);
    }
    QTest::qWait(300);  // the arrow again
}

}  // namespace

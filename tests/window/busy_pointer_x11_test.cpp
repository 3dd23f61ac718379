// The busy pointer reaches the window system while the work still runs, with no turn of the
// event loop in between: under a private X server, another X client sees the pointer over the
// window change the moment the busy pointer is set, and change again once it goes.
#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QTest>
#include <QWidget>
#include <cstdint>

#include "tests/window/x11_pointer.h"
#include "window/busy_pointer.h"

namespace {

TEST(BusyPointerOnX11, TheServerShowsItWhileTheWorkRuns) {
    QWidget window;
    window.setGeometry(100, 100, 200, 200);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    using brindal::testing::X11Pointer;
    auto* const x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    ASSERT_NE(x11, nullptr);
    X11Pointer observer;
    ASSERT_TRUE(observer.Connected());
    const QPoint centre = window.mapToGlobal(window.rect().center());
    observer.MoveTo(centre.x(), centre.y());
    QTest::qWait(100);
    const std::uint64_t normal = observer.ShownCursor();

    const auto start = brindal::window::BusyPointer::Clock::now();
    std::uint64_t busy = 0;
    {
        brindal::window::BusyPointer pointer(start);
        pointer.Advanced(start + brindal::window::BusyPointer::kDelay / 2);
        EXPECT_EQ(observer.ShownCursor(), normal) << "not yet";
        pointer.Advanced(start + brindal::window::BusyPointer::kDelay);
        // No event has been processed since, and none is read here: the change went to the
        // server at once.
        X11Pointer::RoundTrip(x11->display());
        busy = observer.ShownCursor();
        EXPECT_NE(busy, 0u);
        EXPECT_NE(busy, normal);
    }
    // Once the work is over, the event loop runs again and the pointer is the usual one.
    QDeadlineTimer patience(10'000);
    while (observer.ShownCursor() == busy && !patience.hasExpired()) {
        QTest::qWait(20);
    }
    EXPECT_NE(observer.ShownCursor(), busy) << "the busy pointer went with the work";
}

}  // namespace

// The busy pointer reaches the window system while the work still runs, with no turn of the
// event loop in between: under a private X server, another X client sees the pointer over the
// window change the moment the busy pointer is set, and change again once it goes.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QTest>
#include <QWidget>
#include <cstdint>
#include <cstdio>
#include <string>

#include "tests/window/x11_pointer.h"
#include "window/busy_pointer.h"

namespace {

// An Xvfb of this test's own, on the display number it picks itself; stopped by its process id.
class PrivateXServer {
  public:
    PrivateXServer() {
        int channel[2];
        if (::pipe(channel) != 0) {
            return;
        }
        pid_ = ::fork();
        if (pid_ == 0) {
            ::close(channel[0]);
            // Quiet while it looks for a free display; the test says so should it not start.
            const int quiet = ::open("/dev/null", O_WRONLY);
            ::dup2(quiet, STDERR_FILENO);
            const std::string fd = std::to_string(channel[1]);
            ::execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "640x480x24",
                     "-nolisten", "tcp", static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(channel[1]);
        display_ = ReadDisplayNumber(channel[0]);
        ::close(channel[0]);
    }
    ~PrivateXServer() {
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    PrivateXServer(const PrivateXServer&) = delete;
    PrivateXServer& operator=(const PrivateXServer&) = delete;

    // ":N", or empty when the server did not come up within ten seconds.
    const std::string& Display() const { return display_; }

  private:
    static std::string ReadDisplayNumber(int fd) {
        std::string number;
        pollfd ready{fd, POLLIN, 0};
        char c = 0;
        while (::poll(&ready, 1, 10'000) == 1 && ::read(fd, &c, 1) == 1 && c != '\n') {
            number += c;
        }
        return c == '\n' && !number.empty() ? ":" + number : std::string();
    }

    pid_t pid_ = -1;
    std::string display_;
};

TEST(BusyPointerOnX11, TheServerShowsItWhileTheWorkRuns) {
    QWidget window;
    window.setGeometry(100, 100, 200, 200);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    using brindal::window::testing::X11Pointer;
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

int main(int argc, char* argv[]) {
    testing::InitGoogleTest(&argc, argv);
    if (GTEST_FLAG_GET(list_tests)) {
        return RUN_ALL_TESTS();
    }
    const PrivateXServer server;
    if (server.Display().empty()) {
        std::fprintf(stderr, "the private X server did not start\n");
        return 1;
    }
    ::setenv("DISPLAY", server.Display().c_str(), 1);
    ::setenv("QT_QPA_PLATFORM", "xcb", 1);
    int result = 0;
    {
        QApplication application(argc, argv);
        result = RUN_ALL_TESTS();
    }
    return result;
}

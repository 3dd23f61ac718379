// Linked into a program beside its own main, this reports how long the program took to its
// first paint and then ends it. The program is started with one argument, the CLOCK_MONOTONIC
// time in nanoseconds at which it was launched; at the first paint the probe prints
// "first-paint-ns N" and asks the application to quit as the window system would.
#include <time.h>

#include <QCoreApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>
#include <cstdio>

namespace {

long long MonotonicNs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1'000'000'000LL + now.tv_nsec;
}

class FirstPaintProbe : public QObject {
  public:
    FirstPaintProbe(long long launchedNs, QObject* parent)
        : QObject(parent), launchedNs_(launchedNs) {}

  protected:
    bool eventFilter(QObject* target, QEvent* event) override {
        if (!seen_ && event->type() == QEvent::Paint && target->isWidgetType() &&
            static_cast<QWidget*>(target)->isWindow()) {
            seen_ = true;
            // Measured on the next turn of the event loop: once this paint, the children's and
            // the flush to the screen are done.
            QTimer::singleShot(0, this, [this] {
                std::printf("first-paint-ns %lld\n", MonotonicNs() - launchedNs_);
                std::fflush(stdout);
                QCoreApplication::quit();
            });
        }
        return false;
    }

  private:
    long long launchedNs_;
    bool seen_ = false;
};

void InstallProbe() {
    const QStringList arguments = QCoreApplication::arguments();
    const long long launchedNs = arguments.size() > 1 ? arguments[1].toLongLong() : MonotonicNs();
    auto* app = QCoreApplication::instance();
    app->installEventFilter(new FirstPaintProbe(launchedNs, app));
}

}  // namespace

Q_COREAPP_STARTUP_FUNCTION(InstallProbe)

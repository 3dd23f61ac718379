#pragma once

#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <optional>

namespace brindal::portal {

// Runs the event loop until Finish(), a time limit, or the end of `parent`'s window: it closes,
// or the program quits. The program's windows stay as they are; what they may do meanwhile is
// theirs to decide.
class Wait : public QObject {
  public:
    enum class End { Finished, TimedOut, WindowClosed };

    explicit Wait(QWidget* parent)
        : watched_(parent != nullptr), window_(parent != nullptr ? parent->window() : nullptr) {
        if (window_ != nullptr) {
            window_->installEventFilter(this);
        }
        connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, this,
                [this] { EndWith(End::WindowClosed); });
    }

    // Waits `milliseconds`, or without a limit when it is negative. Once the window has closed,
    // every wait ends at once.
    End Run(int milliseconds) {
        // A close that came before this wait, or between two waits, was never seen by this
        // filter: the window shows it by being gone or hidden.
        if (watched_ && (window_ == nullptr || !window_->isVisible())) {
            ended_ = End::WindowClosed;
        }
        if (ended_ == End::WindowClosed) {
            return *ended_;
        }
        ended_.reset();
        QTimer limit;
        if (milliseconds >= 0) {
            limit.setSingleShot(true);
            connect(&limit, &QTimer::timeout, this, [this] { EndWith(End::TimedOut); });
            limit.start(milliseconds);
        }
        if (!ended_) {
            loop_.exec();
        }
        // Ended from outside: the program is quitting, and with it every loop.
        return ended_.value_or(End::WindowClosed);
    }

    void Finish() { EndWith(End::Finished); }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == window_ && event->type() == QEvent::Close) {
            // Seen before the window takes it; whether the window closed shows once it has.
            QTimer::singleShot(0, this, [this] {
                if (window_ == nullptr || !window_->isVisible()) {
                    EndWith(End::WindowClosed);
                }
            });
        }
        return false;
    }

  private:
    void EndWith(End end) {
        if (!ended_ || end == End::WindowClosed) {
            ended_ = end;
            loop_.quit();
        }
    }

    bool watched_;
    QPointer<QWidget> window_;
    QEventLoop loop_;
    std::optional<End> ended_;
};

}  // namespace brindal::portal

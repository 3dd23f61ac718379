// A drag source of the tests' own, a separate X client as a file manager is: a small window at
// the top left of the screen that, pressed, drags what its argument holds through the X server.
// It prints "ready" once it shows and, when the drag ends, the action the target took ("copy",
// "link" or "ignore").
// Usage: drag_source --uri-list BYTES | --text TEXT
#include <QApplication>
#include <QDrag>
#include <QMimeData>
#include <QMouseEvent>
#include <QTimer>
#include <QWidget>
#include <cstdio>
#include <cstring>

namespace {

class Source : public QWidget {
  public:
    explicit Source(QMimeData* data) : data_(data) {}

  protected:
    void mousePressEvent(QMouseEvent*) override {
        auto* drag = new QDrag(this);
        drag->setMimeData(data_);
        // What a file manager offers for a file.
        const Qt::DropAction action = drag->exec(Qt::CopyAction | Qt::LinkAction);
        std::puts(action == Qt::CopyAction ? "copy" : action == Qt::LinkAction ? "link" : "ignore");
        std::fflush(stdout);
        // The drag is over for the source once the drop is sent, but the target reads the data
        // only then: a file manager keeps running, and so does this source a while.
        QTimer::singleShot(3000, [] { QCoreApplication::quit(); });
    }

  private:
    QMimeData* data_;
};

}  // namespace

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    if (argc != 3) {
        std::fputs("usage: drag_source --uri-list BYTES | --text TEXT\n", stderr);
        return 2;
    }
    auto* data = new QMimeData;
    if (std::strcmp(argv[1], "--uri-list") == 0) {
        data->setData(QStringLiteral("text/uri-list"), QByteArray(argv[2]));
    } else {
        data->setText(QString::fromLocal8Bit(argv[2]));
    }
    Source source(data);
    source.setWindowFlag(Qt::FramelessWindowHint);
    source.setGeometry(0, 0, 100, 100);
    source.show();
    QTimer::singleShot(200, [] {
        std::puts("ready");
        std::fflush(stdout);
    });
    return QApplication::exec();
}

// The yardstick for start-up: a plain Qt window with five buttons and a list, nothing more.
#include <QApplication>
#include <QListView>
#include <QPushButton>
#include <QStringListModel>
#include <QWidget>

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("Minimal"));
    const char* captions[] = {"Get file", "Midi file", "Scan File", "Stop Play", "Exit"};
    int left = 8;
    for (const char* caption : captions) {
        auto* button = new QPushButton(QString::fromLatin1(caption), &window);
        button->setGeometry(left, 8, 65, 32);
        left += 66;
    }
    QStringListModel model;
    auto* list = new QListView(&window);
    list->setModel(&model);
    list->setGeometry(8, 48, 361, 251);
    window.setFixedSize(379, 307);
    window.show();
    return QApplication::exec();
}

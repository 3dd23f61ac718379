// A real drag from another X client, as from a file manager, dropped on the window on a private
// X server: the text/uri-list goes through the server's drag and drop protocol.
#include <gtest/gtest.h>

#include <QProcess>
#include <QTest>
#include <string>
#include <vector>

#include "file_names/qt/paths.h"
#include "tests/support/window_driver.h"

namespace brindal::window {
namespace {

class DragAndDropTest : public ::testing::Test, protected testing::WindowDriver<> {
  protected:
    DragAndDropTest() {
        window.move(300, 200);
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
    }

    // Drags `what` from the drag source to the middle of the window, with the X pointer; the
    // action the drop took, as the source saw it.
    std::string Drag(const QStringList& what) {
        QProcess source;
        source.start(QStringLiteral(BRINDAL_DRAG_SOURCE), what);
        if (!source.waitForStarted() || !WaitFor(source, [&] { return source.canReadLine(); })) {
            return "no drag source";
        }
        source.readLine();  // "ready"
        const QPoint target = window.mapToGlobal(window.rect().center());
        const QString x = QString::number(target.x());
        const QString y = QString::number(target.y());
        QProcess pointer;
        pointer.start(QStringLiteral("xdotool"), {"mousemove",
                                                  "50",
                                                  "50",
                                                  "mousedown",
                                                  "1",
                                                  "sleep",
                                                  "0.2",
                                                  "mousemove",
                                                  "70",
                                                  "70",
                                                  "sleep",
                                                  "0.2",
                                                  "mousemove",
                                                  x,
                                                  y,
                                                  "sleep",
                                                  "0.3",
                                                  "mousemove",
                                                  QString::number(target.x() + 4),
                                                  y,
                                                  "sleep",
                                                  "0.3",
                                                  "mouseup",
                                                  "1"});
        WaitFor(pointer, [&] { return pointer.state() == QProcess::NotRunning; });
        WaitFor(source, [&] { return source.canReadLine(); });
        const std::string action = source.readLine().trimmed().toStdString();
        // The window reads what was dropped from the source, which stays a moment for that.
        WaitFor(source, [&] { return source.state() == QProcess::NotRunning; });
        return action.empty() ? "no answer" : action;
    }

    // Keeps the window's events flowing while `done` does not hold, for ten seconds at most.
    template <typename Done>
    static bool WaitFor(QProcess& process, Done done) {
        for (int i = 0; i < 500 && !done(); ++i) {
            process.waitForReadyRead(0);
            QTest::qWait(20);
        }
        return done();
    }

    static QString Url(const std::filesystem::path& file) {
        return QString::fromLatin1("file://" +
                                   QByteArray::fromStdString(file.native()).toPercentEncoding("/"));
    }
};

TEST_F(DragAndDropTest, OneFileIsTakenAndAnythingElseRefused) {
    const std::filesystem::path song = folder.Write("caf\xe9.mid", testing::Header(1, 1));
    const std::filesystem::path other = folder.Write("other.mid", testing::Header(1, 1));
    struct Case {
        const char* what;
        QStringList drag;
        std::string action;
    };
    const std::vector<Case> refused = {
        {"two files", {"--uri-list", Url(song) + "\r\n" + Url(other) + "\r\n"}, "ignore"},
        {"a remote URL", {"--uri-list", "https://example.org/song.mid\r\n"}, "ignore"},
        {"text", {"--text", QString::fromStdString(other.native())}, "ignore"},
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Drag(c.drag), c.action);
        EXPECT_EQ(window.CurrentFile(), "");
        EXPECT_EQ(States(), "----");
    }
    EXPECT_EQ(Drag({"--uri-list", Url(song) + "\r\n"}), "copy");
    EXPECT_EQ(file_names::ToPath(window.CurrentFile()), song);
    EXPECT_EQ(States(), "+---");
}

}  // namespace
}  // namespace brindal::window

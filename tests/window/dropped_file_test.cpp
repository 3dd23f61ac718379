// What a drop on the window chooses: one local file, its name byte for byte, and nothing else.
#include "window/dropped_file.h"

#include <gtest/gtest.h>

#include <QDropEvent>
#include <QMimeData>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "file_names/qt/paths.h"
#include "tests/support/qstring_printer.h"
#include "tests/support/window_driver.h"

namespace brindal::window {
namespace {

TEST(FileFromUriListTest, TakesOneLocalFileWithItsBytes) {
    struct Case {
        const char* uriList;
        std::optional<std::string> file;  // as bytes
    };
    const std::vector<Case> cases = {
        {"file:///home/me/song.mid\r\n", "/home/me/song.mid"},
        {"file:///home/me/song.mid", "/home/me/song.mid"},
        {"# from a file manager\r\nfile:///a.mid\r\n", "/a.mid"},
        {"FILE://localhost/a.mid\n", "/a.mid"},
        {"file:///old/caf%E9.mid\r\n", "/old/caf\xe9.mid"},
        {"file:///my%20songs/caf%c3%a9%25.mid\r\n", "/my songs/caf\xc3\xa9%.mid"},
        {"", std::nullopt},
        {"file:///a.mid\r\nfile:///b.mid\r\n", std::nullopt},
        {"https://example.org/a.mid\r\n", std::nullopt},
        {"file://server/share/a.mid\r\n", std::nullopt},
        {"file:a.mid\r\n", std::nullopt},
        {"file:///a%00.mid\r\n", std::nullopt},
        {"file:///a%2Fb.mid\r\n", std::nullopt},
        {"file:///a%2.mid\r\n", std::nullopt},
        {"file:///a.mid?x=1\r\n", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.uriList);
        const std::optional<QString> file = FileFromUriList(QByteArray(c.uriList));
        ASSERT_EQ(file.has_value(), c.file.has_value());
        if (file) {
            EXPECT_EQ(file_names::ToPath(*file).native(), *c.file);
        }
    }
}

// Sends the drag events straight to the window, so these tests choose the offered actions and need
// no second X client.
class DropTest : public ::testing::Test, protected testing::WindowDriver<> {
  protected:
    // Drops `data` in the middle of the window, offering `actions`; whether the window took it.
    bool Drop(const QMimeData& data, Qt::DropActions actions = Qt::CopyAction | Qt::MoveAction) {
        const QPointF middle = QRectF(window.rect()).center();
        QDragEnterEvent enter(middle.toPoint(), actions, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&window, &enter);
        // A target that refuses the enter event gets no drop from Qt, so none is sent here either.
        if (!enter.isAccepted()) {
            return false;
        }
        // Accepting a move would let the source delete its file after the drop.
        EXPECT_NE(enter.dropAction(), Qt::MoveAction);
        QDropEvent drop(middle, actions, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&window, &drop);
        EXPECT_NE(drop.dropAction(), Qt::MoveAction);
        return drop.isAccepted();
    }
    // The caller owns the result and must keep it alive through Drop, as the events hold only a
    // pointer to it.
    static QMimeData* UriList(const QByteArray& uris) {
        auto* data = new QMimeData;
        data->setData(QStringLiteral("text/uri-list"), uris);
        return data;
    }
};

TEST_F(DropTest, ADroppedFileIsChosenAsGetFileWouldWhileTheMusicPlaysOn) {
    ScanTexts({"Text number 0"});
    ASSERT_EQ(States(), "-+++");
    const std::filesystem::path other = folder.Write("caf\xe9.mid", testing::Header(1, 1));
    const std::unique_ptr<QMimeData> data(UriList(
        "file://" + QByteArray::fromStdString(other.native()).toPercentEncoding("/") + "\r\n"));
    EXPECT_TRUE(Drop(*data));
    EXPECT_EQ(file_names::ToPath(window.CurrentFile()), other);
    EXPECT_TRUE(ListItems().isEmpty());
    EXPECT_EQ(States(), "++-+");  // as after "Get file": the poll goes on, and the music
    EXPECT_EQ(media.log.calls.back(), "run 1");
    EXPECT_EQ(dial.chosenElsewhere, std::vector<QString>{window.CurrentFile()});

    // A file that is no MIDI file is dropped all the same, and reported at once.
    const std::filesystem::path notes = folder.WriteText("notes.mid", "x");
    const std::unique_ptr<QMimeData> text(
        UriList("file://" + QByteArray::fromStdString(notes.native()) + "\r\n"));
    EXPECT_TRUE(Drop(*text));
    EXPECT_EQ(MessageTexts(), QStringList{"Non .MID file or corrupted file\nBad File Mode"});
    EXPECT_EQ(States(), "---+");
}

TEST_F(DropTest, AnythingButOneLocalFileIsRefused) {
    const std::filesystem::path song = WriteTexts({});
    const QByteArray url = "file://" + QByteArray::fromStdString(song.native());
    QMimeData text;
    text.setText(QString::fromStdString(song.native()));
    // The same file named twice still counts as two entries.
    const std::unique_ptr<QMimeData> two(UriList(url + "\r\n" + url + "\r\n"));
    const std::unique_ptr<QMimeData> remote(UriList("https://example.org/song.mid\r\n"));
    const std::unique_ptr<QMimeData> one(UriList(url + "\r\n"));
    EXPECT_FALSE(Drop(text));
    EXPECT_FALSE(Drop(*two));
    EXPECT_FALSE(Drop(*remote));
    // This list is acceptable in itself, so the refusal rests on the offered action alone.
    EXPECT_FALSE(Drop(*one, Qt::MoveAction));  // only a move offered: the file is left alone
    EXPECT_EQ(window.CurrentFile(), "");
    EXPECT_EQ(States(), "----");
}

// A drag's list as another program offers it: read anew, from that program, at every asking.
class CountingMimeData : public QMimeData {
  public:
    explicit CountingMimeData(QByteArray uris) : uris_(std::move(uris)) {}
    void Offer(QByteArray uris) { uris_ = std::move(uris); }
    QStringList formats() const override { return {QStringLiteral("text/uri-list")}; }
    mutable int reads = 0;

  protected:
    QVariant retrieveData(const QString& format, QMetaType) const override {
        if (format != QLatin1String("text/uri-list")) {
            return {};
        }
        ++reads;
        return uris_;
    }

  private:
    QByteArray uris_;
};

// A long list on a slow link: each pointer move, and the drop, must not read it again.
TEST_F(DropTest, ADragsListIsReadOnceForTheWholeDrag) {
    const std::filesystem::path first = folder.WriteText("first.mid", "x");
    const std::filesystem::path second = folder.WriteText("second.mid", "x");
    const auto url = [](const std::filesystem::path& file) {
        return "file://" + QByteArray::fromStdString(file.native()).toPercentEncoding("/") + "\r\n";
    };
    CountingMimeData data(url(first));
    const QPoint middle = window.rect().center();
    const Qt::DropActions actions = Qt::CopyAction | Qt::MoveAction;

    QDragEnterEvent enter(middle, actions, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&window, &enter);
    EXPECT_TRUE(enter.isAccepted());
    for (int x = 0; x < 20; ++x) {
        QDragMoveEvent move(middle + QPoint(x, 0), actions, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&window, &move);
        EXPECT_TRUE(move.isAccepted());
    }
    QDragLeaveEvent leave;
    QCoreApplication::sendEvent(&window, &leave);
    EXPECT_EQ(data.reads, 1);

    // The window system hands the next drag over in the same object: it is a drag of its own.
    data.Offer(url(second));
    data.reads = 0;
    EXPECT_TRUE(Drop(data));
    EXPECT_EQ(data.reads, 1);
    EXPECT_EQ(file_names::ToPath(window.CurrentFile()), second);

    data.Offer(url(first) + url(second));
    data.reads = 0;
    EXPECT_FALSE(Drop(data));
    EXPECT_EQ(data.reads, 1);
    EXPECT_EQ(file_names::ToPath(window.CurrentFile()), second);
}

}  // namespace
}  // namespace brindal::window

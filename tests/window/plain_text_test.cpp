// A file's name reaches the message boxes as the user sees them: shown as it stands, never read
// as markup that could forge what the box says.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QImage>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <filesystem>

#include "tests/support/midi_bytes.h"
#include "tests/support/qstring_printer.h"
#include "tests/support/temp_folder.h"
#include "tests/support/window_doubles.h"
#include "tests/support/window_driver.h"
#include "tests/window/when_shown.h"
#include "window/quorvel.h"

namespace brindal::window {
namespace {

using brindal::testing::DialogName;
using brindal::testing::WhenShown;

bool HasGreen(const QImage& image) {
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor colour = image.pixelColor(x, y);
            if (colour.green() > 90 && colour.red() < 60 && colour.blue() < 60) {
                return true;
            }
        }
    }
    return false;
}

TEST(PlainTextTest, AFileNameThatLooksLikeMarkupShowsAsItStandsInTheMessageBox) {
    brindal::testing::TempFolder folder;
    const std::filesystem::path file =
        folder.Write("<h1><font color=green>Scan OK <img src=foot.png>.mid",
                     brindal::testing::Header(1, 1, 0x60));
    brindal::testing::FakeMediaService media;
    brindal::testing::FakeFileDialog dial;
    QtMessageBox messages;
    Quorvel window(media, dial, messages);
    window.Form_Load();
    const auto click = [&](const char* name) {
        QTest::mouseClick(window.findChild<QPushButton*>(QString::fromLatin1(name)),
                          Qt::LeftButton);
    };
    dial.answers.push_back(DialogName(file));
    click("ResetIt");
    click("FileGet");
    // Gone once played, so that the scan cannot read it and names it in its message.
    std::filesystem::remove(file);

    QString shownText;
    QImage shown;
    WhenShown<QMessageBox>([&](QMessageBox& box) {
        auto* label = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
        ASSERT_NE(label, nullptr);
        shownText = label->text();
        shown = label->grab().toImage();
        QTest::mouseClick(box.button(QMessageBox::Ok), Qt::LeftButton);
    });
    click("FileScan");
    EXPECT_TRUE(shownText.contains(DialogName(file.filename()))) << shownText.toStdString();
    ASSERT_FALSE(shown.isNull());
    EXPECT_FALSE(HasGreen(shown));
}

}  // namespace
}  // namespace brindal::window

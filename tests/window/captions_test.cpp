// The captions the buttons show until their faces are painted, at the desktop's font: run once
// with Qt's own font and once with Qt's GTK theme giving a large one (BRINDAL_GTK_FONT_POINTS).
#include <gtest/gtest.h>

#include <QApplication>
#include <QFontMetrics>
#include <QStyle>
#include <QStyleOptionButton>

#include "tests/support/window_driver.h"
#include "window/face_button.h"

namespace brindal::window {
namespace {

constexpr const char* kCaptioned[] = {"FileGet", "FileScan", "StopIt", "ExitUs"};

// Where the style draws a caption inside `button`.
QRect CaptionRoom(const FaceButton& button) {
    QStyleOptionButton option;
    option.initFrom(&button);
    option.text = button.text();
    return button.style()->subElementRect(QStyle::SE_PushButtonContents, &option, &button);
}

void ExpectEveryCaptionFits(testing::WindowDriver<>& session) {
    for (const char* name : kCaptioned) {
        auto* button = dynamic_cast<FaceButton*>(session.Button(name));
        ASSERT_NE(button, nullptr) << name;
        const QFontMetrics metrics(button->CaptionFont());
        const QRect room = CaptionRoom(*button);
        EXPECT_LE(metrics.horizontalAdvance(button->text()), room.width()) << name;
        EXPECT_LE(metrics.height(), room.height()) << name;
    }
}

TEST(Captions, FitTheirButtonsAtTheDesktopsFont) {
    const QByteArray gtkPoints = qgetenv("BRINDAL_GTK_FONT_POINTS");
    if (!gtkPoints.isEmpty() && QApplication::font().pointSizeF() != gtkPoints.toDouble()) {
        GTEST_SKIP() << "Qt's GTK theme did not give its font; the application's font is "
                     << QApplication::font().pointSizeF() << " points";
    }
    testing::WindowDriver<> session;
    ExpectEveryCaptionFits(session);
}

// A font that fits is left as it is.
TEST(Captions, KeepTheButtonsFontWhereItFits) {
    const QFont usual = QApplication::font();
    QFont small = usual;
    small.setPointSizeF(6.5);
    QApplication::setFont(small);
    {
        testing::WindowDriver<> session;
        for (const char* name : kCaptioned) {
            auto* button = dynamic_cast<FaceButton*>(session.Button(name));
            ASSERT_NE(button, nullptr) << name;
            EXPECT_EQ(button->CaptionFont(), button->font()) << name;
        }
    }
    QApplication::setFont(usual);
}

TEST(Captions, FitAtTwiceTheDesktopsFont) {
    const QFont usual = QApplication::font();
    QFont large = usual;
    large.setPointSizeF(usual.pointSizeF() * 2);
    QApplication::setFont(large);
    {
        testing::WindowDriver<> session;
        ExpectEveryCaptionFits(session);
    }
    QApplication::setFont(usual);
}

}  // namespace
}  // namespace brindal::window

// The painted button faces and program icon, taken from what the window really shows.
#include <gtest/gtest.h>

#include <QImage>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <string>

#include "artwork/faces.h"
#include "artwork/icon_rows.h"
#include "tests/support/expected_colours.h"
#include "tests/support/window_driver.h"

namespace brindal::window {
namespace {

// Returns an empty string when `shown` matches `rows` pixel for pixel, and otherwise says where
// they first differ, so a failed comparison with "" prints the place. The width comes from the
// first row, so `rows` must not be empty and no other row may be shorter.
template <typename Rows>
std::string FirstMismatch(const QImage& shown, const Rows& rows) {
    const int height = static_cast<int>(rows.size());
    const int width = static_cast<int>(rows[0].size());
    // Sizes are compared first, so that the loops never ask for a pixel outside the image; a null
    // image comes back as "size 0x0".
    if (shown.size() != QSize(width, height)) {
        return "size " + std::to_string(shown.width()) + "x" + std::to_string(shown.height());
    }
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const artwork::Rgb want = brindal::testing::ExpectedColour(rows[y][x]);
            // A QColor made of three parts is fully opaque, so a transparent pixel counts as a
            // mismatch even where its red, green and blue agree.
            if (shown.pixelColor(x, y) != QColor(want.red, want.green, want.blue)) {
                return "pixel " + std::to_string(x) + "," + std::to_string(y);
            }
        }
    }
    return {};
}

class PaintedWindowTest : public ::testing::Test, protected brindal::testing::WindowDriver<> {
  protected:
    QLabel* Pico() { return window.findChild<QLabel*>(QStringLiteral("Pico")); }

    // The face a button shows, at its own size on an ordinary screen.
    QImage Face(const char* name) {
        QPushButton* button = Button(name);
        // The ratio 1.0 asks for one pixel per unit of the icon size, which is what the rows
        // describe, whatever the scaling of the screen the test runs on.
        return button->icon().pixmap(button->iconSize(), 1.0).toImage();
    }
    QImage PicoImage() { return Pico()->pixmap().toImage(); }
};

struct FaceOf {
    const char* button;
    const char* caption;
    // Held by reference and not copied, so it must be bound to rows that last as long as the
    // table.
    const artwork::FaceRows& rows;
};

const FaceOf kFaces[] = {
    {"ResetIt", "Get file", artwork::kResetItFace},
    {"FileGet", "Midi file", artwork::kFileGetFace},
    {"FileScan", "Scan File", artwork::kFileScanFace},
    {"ExitUs", "Exit", artwork::kExitUsFace},
    {"StopIt", "Stop Play", artwork::kStopItFace},
};

TEST_F(PaintedWindowTest, BeforeTheFirstGetFileOnlyGetFileIsPaintedAndTheIconBoxIsBlank) {
    EXPECT_EQ(FirstMismatch(Face("ResetIt"), artwork::kResetItFace), "");
    EXPECT_EQ(Button("ResetIt")->text(), "");
    for (const auto& face : kFaces) {
        // The std::string makes this a comparison of characters; two plain pointers would be
        // compared by address.
        if (std::string(face.button) != "ResetIt") {
            SCOPED_TRACE(face.button);
            EXPECT_TRUE(Button(face.button)->icon().isNull());
            EXPECT_EQ(Button(face.button)->text(), face.caption);
        }
    }
    EXPECT_TRUE(Pico()->pixmap().isNull());
}

TEST_F(PaintedWindowTest, GetFilePaintsEveryFaceOnDarkBlueAndKeepsTheCaptionsAsNames) {
    // No file is chosen here: a cancelled dialog is enough to have the faces painted.
    GetFile(std::nullopt);
    for (const auto& face : kFaces) {
        SCOPED_TRACE(face.button);
        QPushButton* button = Button(face.button);
        // Get file's face was painted first, on the same canvas as the four after it.
        EXPECT_EQ(FirstMismatch(Face(face.button), face.rows), "");
        EXPECT_EQ(button->text(), "");
        EXPECT_EQ(button->accessibleName(), face.caption);
        EXPECT_EQ(button->palette().color(QPalette::Button), QColor(0, 0, 128));
    }
}

TEST_F(PaintedWindowTest, EveryGetFilePaintsTheSameIconInPlace) {
    GetFile(std::nullopt);
    EXPECT_EQ(FirstMismatch(PicoImage(), artwork::kIconRows), "");
    // Two more rounds on top of the first: a painting that added to what was there, or started
    // from where the last one ended, would no longer match the rows.
    GetFile(std::nullopt);
    GetFile(std::nullopt);
    EXPECT_EQ(FirstMismatch(PicoImage(), artwork::kIconRows), "");
    EXPECT_EQ(FirstMismatch(Face("FileScan"), artwork::kFileScanFace), "");
}

TEST_F(PaintedWindowTest, TheWindowIconIsThePaintedIconBeforeAndAfterGetFile) {
    // A lambda, so that the icon is read from the window afresh at both checks and not kept from
    // before "Get file".
    const auto windowIcon = [this] {
        return window.windowIcon().pixmap(QSize(32, 32), 1.0).toImage();
    };
    EXPECT_EQ(FirstMismatch(windowIcon(), artwork::kIconRows), "");
    GetFile(std::nullopt);
    EXPECT_EQ(FirstMismatch(windowIcon(), artwork::kIconRows), "");
}

// The program sets its icon on the window alone; the message box and the file dialog, which
// open over the window, show it too.
TEST_F(PaintedWindowTest, ADialogOverTheWindowShowsThePaintedIcon) {
    // The box is never shown. It sets no window icon of its own, so windowIcon() takes the one of
    // its parent, the last argument; NoIcon only leaves out the picture beside the text.
    const QMessageBox box(QMessageBox::NoIcon, QStringLiteral("Brindal"), QStringLiteral("text"),
                          QMessageBox::Ok, &window);
    EXPECT_EQ(
        FirstMismatch(box.windowIcon().pixmap(QSize(32, 32), 1.0).toImage(), artwork::kIconRows),
        "");
}

}  // namespace
}  // namespace brindal::window

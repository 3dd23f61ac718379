// Every character the result list shows must have a glyph in DejaVu Sans, the font a stock
// desktop gives the list, or the row shows empty boxes.
#include <gtest/gtest.h>

#include <QFont>
#include <QRawFont>
#include <QString>
#include <string>

#include "listing/line_table.h"
#include "window/result_list_model.h"

namespace brindal::window {
namespace {

// The characters of `shown` that `font` cannot draw, as U+XXXX codes.
std::string Undrawable(const QRawFont& font, const QString& shown) {
    std::string missing;
    for (const char32_t c : shown.toUcs4()) {
        if (!font.supportsCharacter(c)) {
            missing +=
                QStringLiteral(" U+%1").arg(c, 4, 16, QLatin1Char('0')).toUpper().toStdString();
        }
    }
    return missing;
}

TEST(ListGlyphsTest, EveryCharacterOfARowHasAGlyphInDejaVuSans) {
    std::string everyByte;
    for (int byte = 0; byte < 256; ++byte) {
        everyByte += static_cast<char>(byte);
    }
    // Valid UTF-8 is decoded, so its controls, C1 ones and separators included, take the other
    // road to the screen.
    const std::string utf8Controls =
        "\xC3\xA9\t\r\n\x01\x7F\xC2\x80\xC2\x85\xC2\x9F"
        "\xE2\x80\xA8\xE2\x80\xA9";
    listing::LineTable table;
    ASSERT_TRUE(table.SetTrue(everyByte));
    ASSERT_TRUE(table.SetTrue(utf8Controls));
    ResultListModel model(table);
    model.ShowAcceptedLines();
    ASSERT_EQ(model.rowCount(), 2);

    for (const bool bold : {false, true}) {
        QFont dejaVu(QStringLiteral("DejaVu Sans"));
        dejaVu.setBold(bold);
        const QRawFont font = QRawFont::fromFont(dejaVu);
        ASSERT_EQ(font.familyName(), "DejaVu Sans") << "DejaVu Sans is not installed";
        ASSERT_EQ(font.weight() >= QFont::Bold, bold);
        for (int row = 0; row < model.rowCount(); ++row) {
            const QString shown = model.index(row).data().toString();
            EXPECT_EQ(Undrawable(font, shown), "") << "row " << row << (bold ? " bold" : "");
        }
    }
}

}  // namespace
}  // namespace brindal::window

// The result list as the user reads and copies it: tooltips, sideways scrolling, selection and
// copying, through the real window.
#include <gtest/gtest.h>

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QHelpEvent>
#include <QListView>
#include <QScrollBar>
#include <QTest>
#include <QTextDocument>
#include <QToolTip>
#include <string>
#include <vector>

#include "tests/support/window_driver.h"

namespace brindal::window {
namespace {

const std::string kLongText =
    "a text far wider than the list, with words to wrap at and a run without any blank: "
    "0123456789012345678901234567890123456789012345678901234567890123456789012345678901234567"
    "89 <b>tags</b> & more";

class ResultListTest : public ::testing::Test, protected testing::WindowDriver<> {
  protected:
    // Scans a file whose texts are `texts`, after the two header lines.
    void Scan(const std::vector<std::string>& texts) {
        ScanTexts(texts);
        ASSERT_TRUE(messages.shown.empty());
    }

    QPoint RowCentre(int row) {
        return List()->visualRect(List()->model()->index(row, 0)).center();
    }
    void ClickRow(int row, Qt::KeyboardModifiers modifiers = {}) {
        QTest::mouseClick(List()->viewport(), Qt::LeftButton, modifiers, RowCentre(row));
    }
    QAction* Action(const QString& text) {
        for (QAction* action : List()->actions()) {
            if (action->text() == text) {
                return action;
            }
        }
        return nullptr;
    }
};

TEST_F(ResultListTest, CtrlCCopiesEverySelectedRowInListOrderAsItShows) {
    Scan({"Song", "one\r\ntwo", "three", "four"});
    ASSERT_EQ(List()->model()->rowCount(), 6);
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->setText(QStringLiteral("before"));
    List()->setFocus();

    QTest::keyClick(List(), Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(clipboard->text(), "before");  // nothing selected, nothing copied

    ClickRow(5);
    ClickRow(3, Qt::ControlModifier);
    QTest::keyClick(List(), Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(clipboard->text(), Row(3) + "\n" + Row(5));
    EXPECT_EQ(Row(3), QString::fromUtf8("Other info: one\xE2\x86\xB5two  "));

    ClickRow(2);
    ClickRow(4, Qt::ShiftModifier);
    QTest::keyClick(List(), Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(clipboard->text(), Row(2) + "\n" + Row(3) + "\n" + Row(4));

    QTest::keyClick(List(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(List(), Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(clipboard->text(), ListItems().join('\n'));
}

TEST_F(ResultListTest, ContextMenuOffersCopyAndSelectAll) {
    EXPECT_EQ(List()->contextMenuPolicy(), Qt::ActionsContextMenu);
    QAction* copy = Action(QStringLiteral("Copy"));
    QAction* selectAll = Action(QStringLiteral("Select All"));
    ASSERT_NE(copy, nullptr);
    ASSERT_NE(selectAll, nullptr);
    EXPECT_FALSE(copy->isEnabled());  // an empty list has nothing to copy or select
    EXPECT_FALSE(selectAll->isEnabled());

    Scan({"Song", "more"});
    EXPECT_FALSE(copy->isEnabled());
    ASSERT_TRUE(selectAll->isEnabled());
    selectAll->trigger();
    ASSERT_TRUE(copy->isEnabled());
    copy->trigger();
    EXPECT_EQ(QGuiApplication::clipboard()->text(),
              "File Format = 1  [Midi 1] \nTotal Tracks =  1 \nTitle: Song  \nOther info: more  ");

    Click("ResetIt");  // an emptied list has nothing to offer again
    EXPECT_FALSE(copy->isEnabled());
    EXPECT_FALSE(selectAll->isEnabled());
}

TEST_F(ResultListTest, TooltipHoldsTheWholeRowWrappedAndLiteral) {
    Scan({"Song", kLongText, "short"});
    const QString whole = Row(3);
    QTextDocument tip;
    tip.setHtml(List()->model()->index(3, 0).data(Qt::ToolTipRole).toString());
    const QStringList lines = tip.toPlainText().split('\n');
    EXPECT_GT(lines.size(), 2);
    for (const QString& line : lines) {
        EXPECT_LE(line.size(), 80) << line.toStdString();
    }
    EXPECT_EQ(lines.join(QString()), whole);
    EXPECT_TRUE(lines[0].endsWith(' '));  // broken after a blank where there is one

    // Characters outside the BMP are two UTF-16 units: a break between them would show boxes.
    std::string emoji = "x";
    for (int i = 0; i < 60; ++i) {
        emoji += "\xF0\x9F\x8E\xB9";
    }
    Scan({"Song", emoji});
    QTextDocument emojiTip;
    emojiTip.setHtml(List()->model()->index(3, 0).data(Qt::ToolTipRole).toString());
    const QStringList emojiLines = emojiTip.toPlainText().split('\n');
    EXPECT_GT(emojiLines.size(), 1);
    for (const QString& line : emojiLines) {
        EXPECT_TRUE(line.isValidUtf16()) << line.size();
    }
    EXPECT_EQ(emojiLines.join(QString()), Row(3));
    Scan({"Song", kLongText, "short"});

    QTextDocument shortTip;
    shortTip.setHtml(List()->model()->index(4, 0).data(Qt::ToolTipRole).toString());
    EXPECT_EQ(shortTip.toPlainText(), "Other info: short  ");

    // The list shows it where the pointer rests.
    QHelpEvent hover(QEvent::ToolTip, RowCentre(3), List()->viewport()->mapToGlobal(RowCentre(3)));
    QCoreApplication::sendEvent(List()->viewport(), &hover);
    EXPECT_TRUE(QToolTip::isVisible());
    EXPECT_EQ(QToolTip::text(), List()->model()->index(3, 0).data(Qt::ToolTipRole).toString());
    QToolTip::hideText();
}

TEST_F(ResultListTest, TooltipOfAVeryLongRowEndsWithTheRowsLength) {
    // A row of 2,000 characters is shown whole; past that, its first 2,000, an ellipsis and
    // the row's length, counted in characters.
    std::string emoji = "x";
    for (int i = 0; i < 3000; ++i) {
        emoji += "\xF0\x9F\x8E\xB9";
    }
    Scan({"Song", std::string(2000 - 14, 'a'), std::string(2001 - 14, 'b'),
          std::string(1'000'000, 'c'), emoji});
    const auto tip = [this](int row) {
        QTextDocument document;
        document.setHtml(List()->model()->index(row, 0).data(Qt::ToolTipRole).toString());
        return document.toPlainText().remove('\n');
    };
    EXPECT_EQ(tip(3), Row(3));
    EXPECT_EQ(tip(4), Row(4).left(2000) + QString::fromUtf8("\u2026 (2,001 characters)"));
    EXPECT_EQ(tip(5), Row(5).left(2000) + QString::fromUtf8("\u2026 (1,000,014 characters)"));
    // "Other info: x" and 1,987 characters of two UTF-16 units each.
    EXPECT_EQ(tip(6), Row(6).left(13 + 2 * 1987) + QString::fromUtf8("\u2026 (3,015 characters)"));
}

TEST_F(ResultListTest, ScrollsSidewaysToTheWidestRowWithRowsOfOneHeight) {
    // The widest row in the middle: a list that sizes its rows by one sample row misses it.
    Scan({"Song", kLongText, "short"});
    QListView* list = List();
    ASSERT_TRUE(QTest::qWaitFor([&] { return list->horizontalScrollBar()->maximum() > 0; }, 2000));
    EXPECT_TRUE(list->uniformItemSizes());

    list->horizontalScrollBar()->setValue(list->horizontalScrollBar()->maximum());
    const QRect widest = list->visualRect(list->model()->index(3, 0));
    const int textWidth = list->fontMetrics().horizontalAdvance(Row(3));
    EXPECT_GE(widest.width(), textWidth);
    EXPECT_LE(widest.right(), list->viewport()->width());  // its end is in view
    for (int row = 0; row < list->model()->rowCount(); ++row) {
        EXPECT_EQ(list->visualRect(list->model()->index(row, 0)).height(), widest.height());
    }

    Click("ResetIt");  // a new listing starts narrow again
    Scan({"Song"});
    ASSERT_TRUE(QTest::qWaitFor([&] { return list->horizontalScrollBar()->maximum() == 0; }, 2000));
}

}  // namespace
}  // namespace brindal::window

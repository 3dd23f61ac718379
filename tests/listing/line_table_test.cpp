#include "listing/line_table.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace brindal::listing {
namespace {

std::vector<std::string> Listed(const LineTable& table) {
    return {table.Lines().begin(), table.Lines().end()};
}

std::string Numbered(int i) {
    return "line " + std::to_string(i);
}

TEST(LineTable, RefusesAnExactRepeatButNotANearOne) {
    LineTable table;
    EXPECT_TRUE(table.SetTrue("Set tempo  500000"));
    EXPECT_FALSE(table.SetTrue("Set tempo  500000"));
    EXPECT_TRUE(table.SetTrue("Set tempo  500000 "));
    EXPECT_TRUE(table.SetTrue("set tempo  500000"));
    EXPECT_EQ(Listed(table), (std::vector<std::string>{"Set tempo  500000", "Set tempo  500000 ",
                                                       "set tempo  500000"}));
}

TEST(LineTable, KeepsByteCharactersExactly) {
    LineTable table;
    const std::string bytes{"A\0B\xff\x0c ", 6};
    EXPECT_TRUE(table.SetTrue(bytes));
    EXPECT_FALSE(table.SetTrue(bytes));
    EXPECT_TRUE(table.SetTrue(std::string{"A\0C\xff\x0c ", 6}));
    ASSERT_EQ(table.LineCount(), 2u);
    EXPECT_EQ(table.Lines()[0], bytes);
}

TEST(LineTable, LooksForRepeatsAmongTheFirstFiftyLinesOnly) {
    LineTable table;
    for (int i = 1; i <= 60; ++i) {
        ASSERT_TRUE(table.SetTrue(Numbered(i)));
    }
    EXPECT_FALSE(table.SetTrue(Numbered(1)));
    EXPECT_FALSE(table.SetTrue(Numbered(50)));
    EXPECT_TRUE(table.SetTrue(Numbered(51)));
    EXPECT_TRUE(table.SetTrue(Numbered(60)));
    EXPECT_EQ(table.LineCount(), 62u);
    EXPECT_EQ(table.Lines()[60], Numbered(51));
}

TEST(LineTable, GrowsPastItsHundredSlotsWithoutLosingALine) {
    LineTable table;
    for (int i = 1; i <= 250; ++i) {
        ASSERT_TRUE(table.SetTrue(Numbered(i)));
    }
    EXPECT_FALSE(table.SetTrue(Numbered(7)));
    ASSERT_EQ(table.LineCount(), 250u);
    EXPECT_EQ(table.Lines()[99], Numbered(100));
    EXPECT_EQ(table.Lines()[249], Numbered(250));
}

TEST(LineTable, ANewListingForgetsThePreviousLines) {
    LineTable table;
    for (int i = 1; i <= 120; ++i) {
        table.SetTrue(Numbered(i));
    }
    table.StartListing();
    EXPECT_EQ(table.LineCount(), 0u);
    EXPECT_TRUE(table.SetTrue(Numbered(1)));
    EXPECT_EQ(Listed(table), std::vector<std::string>{Numbered(1)});
}

}  // namespace
}  // namespace brindal::listing

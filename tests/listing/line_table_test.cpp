/*
 * Checks LineTable, which collects the lines of one listing in the order they come. SetTrue stores
 * a line and returns true, or returns false either for an exact repeat of one of the first fifty
 * lines or because a bound on line count or text bytes is reached. Full tells the two refusals
 * apart, and once it is true nothing more is taken until StartListing empties the table for the
 * next listing.
 */
#include "listing/line_table.h"

#include <gtest/gtest.h>

#include <ostream>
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

// The first two lines have the same length and the same bytes but for the letter in the middle, so
// comparing only lengths and ends would wrongly refuse the second.
TEST(LineTable, TellsApartLinesAlikeAtBothEnds) {
    LineTable table;
    EXPECT_TRUE(table.SetTrue("Other info: A  Other info: "));
    EXPECT_TRUE(table.SetTrue("Other info: B  Other info: "));
    EXPECT_FALSE(table.SetTrue("Other info: A  Other info: "));
    EXPECT_TRUE(table.SetTrue("x"));
    EXPECT_FALSE(table.SetTrue("x"));
    EXPECT_EQ(table.LineCount(), 3u);
}

TEST(LineTable, KeepsByteCharactersExactly) {
    LineTable table;
    // The explicit length keeps the bytes after the NUL; the line offered third differs only
    // there, so a comparison that stopped at the NUL would refuse it.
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
    // Accepted only if the record of earlier lines was cleared along with the count.
    EXPECT_TRUE(table.SetTrue(Numbered(1)));
    EXPECT_EQ(Listed(table), std::vector<std::string>{Numbered(1)});
}

// Lines 1 to 9 offered to a table with the given bounds; each "line N" is 6 bytes long.
struct BoundCase {
    const char* name;
    ListingBounds bounds;
    std::size_t kept;
};

void PrintTo(const BoundCase& c, std::ostream* os) {
    *os << c.name;
}

class BoundedTable : public ::testing::TestWithParam<BoundCase> {};

TEST_P(BoundedTable, KeepsTheLinesBeforeTheBoundAndTakesNothingAfter) {
    LineTable table(GetParam().bounds);
    std::vector<std::string> expected;
    for (int i = 1; i <= 9; ++i) {
        const bool fits = static_cast<std::size_t>(i) <= GetParam().kept;
        EXPECT_EQ(table.SetTrue(Numbered(i)), fits) << i;
        EXPECT_EQ(table.Full(), !fits) << i;
        if (fits) {
            expected.push_back(Numbered(i));
        }
    }
    // A shorter line would still fit the text bound, but the listing has ended.
    EXPECT_FALSE(table.SetTrue("x"));
    EXPECT_EQ(Listed(table), expected);

    table.StartListing();
    EXPECT_FALSE(table.Full());
    EXPECT_TRUE(table.SetTrue(Numbered(9)));
}

// Bounds are given as lines, then text bytes, and only the lines' own bytes count: 24 holds
// exactly four lines of 6 bytes, while 29 leaves 5 over, too few for a fifth.
INSTANTIATE_TEST_SUITE_P(Bounds, BoundedTable,
                         ::testing::Values(BoundCase{"lines", {4, 1000}, 4},
                                           BoundCase{"text_bytes", {100, 24}, 4},
                                           BoundCase{"text_bytes_between_lines", {100, 29}, 4},
                                           BoundCase{"both_at_once", {4, 24}, 4}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(LineTable, ARepeatIsRefusedAsARepeatWhenTheListingIsAtItsBound) {
    // The bound ends a listing only when a line that would be shown does not fit.
    LineTable table({2, 1000});
    EXPECT_TRUE(table.SetTrue("a"));
    EXPECT_TRUE(table.SetTrue("b"));
    EXPECT_FALSE(table.SetTrue("a"));
    EXPECT_FALSE(table.Full());
    EXPECT_FALSE(table.SetTrue("c"));
    EXPECT_TRUE(table.Full());
}

TEST(LineTable, FindsRepeatsAmongManyLinesOfEqualLength) {
    // Lines of one length and one prefix, so that only their last bytes tell them apart.
    LineTable table;
    const auto line = [](int i) { return "Other info: " + std::to_string(100000 + i); };
    for (int i = 0; i < 5000; ++i) {
        ASSERT_TRUE(table.SetTrue(line(i))) << i;
        ASSERT_FALSE(table.SetTrue(line(i % 50))) << i;
    }
    EXPECT_EQ(table.LineCount(), 5000u);
    EXPECT_EQ(table.Line(4999), line(4999));
}

}  // namespace
}  // namespace brindal::listing

/*
 * Checks how stored bytes become UTF-8 text, in two forms that share one rule for reading them: a
 * string that is valid UTF-8 throughout is taken as such, and otherwise its bytes are read as
 * cp1252. DisplayText then turns control characters and line breaks into visible marks, while
 * DecodedText leaves them in place. A table of inputs and expected outputs drives one
 * parameterized test for DisplayText; DecodedText has its own test at the end.
 */
#include "listing/display_text.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "tests/support/test_names.h"

namespace brindal::listing {
namespace {

struct Case {
    const char* what;
    std::string stored;
    std::string shown;  // UTF-8
};

void PrintTo(const Case& c, std::ostream* os) {
    *os << c.what;
}

class DisplayTextTest : public ::testing::TestWithParam<Case> {};

TEST_P(DisplayTextTest, ShowsLineReadably) {
    EXPECT_EQ(DisplayText(GetParam().stored), GetParam().shown);
}

// Tab shows as U+2192, a line break as U+21B5 and other controls as U+25E6; \r\n gives one mark,
// but \n\r gives two. Literals are split after an escape such as \x1F because a hex escape
// swallows every hex digit that follows, here the d. The 8 counts the bytes a, NUL, b, tab, c, 1F,
// d, 7F.
INSTANTIATE_TEST_SUITE_P(
    Lines, DisplayTextTest,
    ::testing::Values(Case{"ascii unchanged, blanks kept", "Title: Song  ", "Title: Song  "},
                      Case{"empty", "", ""},
                      Case{"utf8 decoded", "Caf\xC3\xA9 \xE2\x99\xAB", "Caf\xC3\xA9 \xE2\x99\xAB"},
                      Case{"utf8 four-byte", "\xF0\x9F\x8E\xB9", "\xF0\x9F\x8E\xB9"},
                      Case{"latin byte as cp1252", "Caf\xE9", "Caf\xC3\xA9"},
                      Case{"cp1252 high block", "\x80\x85\x93\x94\x9F",
                           "\xE2\x82\xAC\xE2\x80\xA6\xE2\x80\x9C"
                           "\xE2\x80\x9D\xC5\xB8"},
                      Case{"cp1252 undefined bytes", std::string("\x81\x8D\x8F\x90\x9D"),
                           "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
                      Case{"nbsp and y-diaeresis", "\xA0\xFF", "\xC2\xA0\xC3\xBF"},
                      Case{"controls as marks",
                           std::string("a\0b\tc\x1F"
                                       "d\x7F",
                                       8),
                           "a\xE2\x97\xA6"
                           "b\xE2\x86\x92"
                           "c\xE2\x97\xA6"
                           "d\xE2\x97\xA6"},
                      Case{"line breaks, crlf as one", "1\n2\r3\r\n4\n\r5",
                           "1\xE2\x86\xB5"
                           "2\xE2\x86\xB5"
                           "3\xE2\x86\xB5"
                           "4\xE2\x86\xB5\xE2\x86\xB5"
                           "5"},
                      Case{"controls inside utf8", "\xC3\xA9\r\n\t",
                           "\xC3\xA9\xE2\x86\xB5\xE2\x86\x92"},
                      Case{"c1 control from utf8", "\xC3\xA9\xC2\x9B", "\xC3\xA9\xE2\x97\xA6"},
                      Case{"line breaks from utf8",
                           "a\xE2\x80\xA8"
                           "b\xE2\x80\xA9\xC2\x85",
                           "a\xE2\x86\xB5"
                           "b\xE2\x86\xB5\xE2\x86\xB5"},
                      Case{"overlong form is not utf8", "\xC0\xAF", "\xC3\x80\xC2\xAF"},
                      Case{"surrogate is not utf8", "\xED\xA0\x80", "\xC3\xAD\xC2\xA0\xE2\x82\xAC"},
                      Case{"cut sequence is not utf8", "ok\xC3", "ok\xC3\x83"},
                      Case{"above U+10FFFF is not utf8", "\xF4\x90\x80\x80",
                           "\xC3\xB4\xEF\xBF\xBD\xE2\x82\xAC\xE2\x82\xAC"}),
    [](const ::testing::TestParamInfo<Case>& info) {
        // GoogleTest takes only letters, digits and underscores in a name, and each name must be
        // unique in the suite.
        return brindal::testing::TestName(info.param.what);
    });

}  // namespace
}  // namespace brindal::listing

namespace brindal::listing {
namespace {

// The characters themselves, controls and line breaks included, chosen as the list chooses them.
TEST(DecodedText, KeepsEveryCharacterAsItStands) {
    EXPECT_EQ(DecodedText(std::string("a\0b\t\r\n", 6)), std::string("a\0b\t\r\n", 6));
    EXPECT_EQ(DecodedText("Caf\xC3\xA9\x1B[2J"), "Caf\xC3\xA9\x1B[2J");
    // A lone E9 breaks UTF-8, so the whole string falls to cp1252: 93 becomes U+201C, and 81,
    // which has no character there, becomes U+FFFD.
    EXPECT_EQ(DecodedText("Caf\xE9 \x93\x81"), "Caf\xC3\xA9 \xE2\x80\x9C\xEF\xBF\xBD");
    EXPECT_EQ(DecodedText("\xC0\xAF"), "\xC3\x80\xC2\xAF");  // an overlong form is no UTF-8
}

}  // namespace
}  // namespace brindal::listing

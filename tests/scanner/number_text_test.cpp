/*
 * Pins the exact text of the helpers that format numbers, bytes and key signatures for the
 * listing, calling them directly without a scan or a file. The key lookup takes its signature as
 * text in the signed form the last test pins, so "+2" and "-3" name keys while zero carries no
 * sign. A pair the lookup cannot name comes back as its raw values.
 */
#include "scanner/number_text.h"

#include <gtest/gtest.h>

#include <climits>

#include "scanner/key_table.h"

namespace brindal::scanner {
namespace {

// The blank stands where a minus would, so zero gets one too. LLONG_MIN has no positive
// counterpart in long long, so negating it before taking the digits would overflow.
TEST(NumberText, PutsBlankOrMinusBeforeDigits) {
    const struct {
        long long n;
        const char* text;
    } cases[] = {
        {4, " 4"},
        {0, " 0"},
        {-1, "-1"},
        {257, " 257"},
        {16777215, " 16777215"},
        {LLONG_MIN, "-9223372036854775808"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(NumberText(c.n), c.text) << c.n;
    }
}

TEST(Int2Hex, GivesTwoUppercaseDigits) {
    const struct {
        std::uint8_t value;
        const char* text;
    } cases[] = {{0, "00"}, {5, "05"}, {47, "2F"}, {0x51, "51"}, {0xAB, "AB"}, {255, "FF"}};
    for (const auto& c : cases) {
        // The cast matters for the failure message: a uint8_t would be streamed as a character.
        EXPECT_EQ(Int2Hex(c.value), c.text) << int{c.value};
    }
}

TEST(KeyOfTune, NamesEveryKeyOfTheTable) {
    const struct {
        const char* sfnum;
        const char* major;
        const char* minor;
    } cases[] = {
        {"-5", "Db Major", "Bb Minor"},
        {"-4", "Ab Major", "F  Minor"},
        {"-3", "Eb Major", "C  Minor"},
        {"-2", "Bb Major", "G  Minor"},
        {"-1", "F  Major", "D  Minor"},
        {"0", "C  Major", "A  Minor"},
        {"+1", "G  Major", "E  Minor"},
        {"+2", "D  Major", "B  Minor"},
        {"+3", "A  Major", "F# Minor"},
        {"+4", "E  Major", "C# Minor"},
        {"+5", "B  Major", "G# Minor"},
        {"+6", "F# Major", "D# Minor"},
        // Real keys the table leaves out.
        {"-7", "Cb Major", "Ab Minor"},
        {"-6", "Gb Major", "Eb Minor"},
        {"+7", "C# Major", "A# Minor"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(KeyOfTune(c.sfnum, 0), c.major) << c.sfnum;
        EXPECT_EQ(KeyOfTune(c.sfnum, 1), c.minor) << c.sfnum;
        // A mode of 2 gives the same name as 1; of the modes tried, 0 alone gives the major key.
        EXPECT_EQ(KeyOfTune(c.sfnum, 2), c.minor) << c.sfnum;
    }
}

TEST(KeyOfTune, ShowsTheValuesOfASignatureNoKeyHas) {
    EXPECT_EQ(KeyOfTune("-20", 0), "sf=-20 mi=0");
    EXPECT_EQ(KeyOfTune("+8", 3), "sf=+8 mi=3");
    // Texts that occur in the table, but not as a signature field, name no key.
    EXPECT_EQ(KeyOfTune("b-", 0), "sf=b- mi=0");
    EXPECT_EQ(KeyOfTune("", 1), "sf= mi=1");
}

TEST(SignatureText, SignsNonZeroValues) {
    EXPECT_EQ(SignatureText(-3), "-3");
    EXPECT_EQ(SignatureText(0), "0");
    EXPECT_EQ(SignatureText(2), "+2");
    // -128 is the lowest value a signed byte holds.
    EXPECT_EQ(SignatureText(-128), "-128");
}

}  // namespace
}  // namespace brindal::scanner

// The lines of the meta-event decoders, and the title / other info / numbered / bare rule.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstddef>
#include <limits>
#include <string>
#include <vector>

#include "tests/scanner/scan_support.h"

namespace brindal::scanner::testing {
namespace {

using ::testing::ElementsAre;

// The time signature's second number is a power of two: 06 03 gives 6/8, and 3F gives 2^63, the
// largest power that fits in 64 unsigned bits. From 40 on it is written as a power, as in 4/2^64.
TEST(NumberEvents, ListTheirLines) {
    // In a key signature the first data byte is signed: FD is -3, which with a minor flag is C
    // Minor. From -7 to 7 any flag other than zero counts as minor, as the row with 02 02 shows.
    // Outside that range both numbers are listed raw, so EC 09 gives sf=-20 mi=9.
    const struct {
        Bytes event;
        // The whole list is compared, including the blanks that end a line. The header's own lines
        // are not among those EventLines returns.
        std::vector<std::string> lines;
    } cases[] = {
        {Tempo(500000), {"Set tempo  500000", "Instruments: 2 "}},
        {Tempo(0), {"Set tempo  0", "Instruments: 2 "}},
        {Tempo(0xFFFFFF), {"Set tempo  16777215", "Instruments: 2 "}},
        // The length byte is not looked at: the tempo always takes three bytes.
        {{0xFF, 0x51, 0x00, 0x00, 0x00, 0x10}, {"Set tempo  16", "Instruments: 2 "}},
        {{0xFF, 0x58, 0x04, 0x04, 0x02, 0x18, 0x08}, {"Time Signature:  4/4 "}},
        {{0xFF, 0x58, 0x04, 0x06, 0x03, 0x18, 0x08}, {"Time Signature:  6/8 "}},
        {{0xFF, 0x58, 0x04, 0x03, 0x00, 0x18, 0x08}, {"Time Signature:  3/1 "}},
        {{0xFF, 0x58, 0x04, 0xFF, 0x0F, 0x18, 0x08}, {"Time Signature:  255/32768 "}},
        {{0xFF, 0x58, 0x04, 0x00, 0x10, 0x18, 0x08}, {"Time Signature:  0/65536 "}},
        {{0xFF, 0x58, 0x04, 0x04, 0x3F, 0x18, 0x08}, {"Time Signature:  4/9223372036854775808 "}},
        {{0xFF, 0x58, 0x04, 0x04, 0x40, 0x18, 0x08}, {"Time Signature:  4/2^64 "}},
        {{0xFF, 0x58, 0x04, 0x04, 0xFE, 0x18, 0x08}, {"Time Signature:  4/2^254 "}},
        {{0xFF, 0x59, 0x02, 0x00, 0x00}, {"Key Signature: C  Major "}},
        {{0xFF, 0x59, 0x02, 0xFD, 0x01}, {"Key Signature: C  Minor "}},
        {{0xFF, 0x59, 0x02, 0xFB, 0x00}, {"Key Signature: Db Major "}},
        {{0xFF, 0x59, 0x02, 0x06, 0x01}, {"Key Signature: D# Minor "}},
        {{0xFF, 0x59, 0x02, 0x02, 0x02}, {"Key Signature: B  Minor "}},
        {{0xFF, 0x59, 0x02, 0xF9, 0x00}, {"Key Signature: Cb Major "}},
        {{0xFF, 0x59, 0x02, 0xF9, 0x01}, {"Key Signature: Ab Minor "}},
        {{0xFF, 0x59, 0x02, 0xFA, 0x00}, {"Key Signature: Gb Major "}},
        {{0xFF, 0x59, 0x02, 0xFA, 0x01}, {"Key Signature: Eb Minor "}},
        {{0xFF, 0x59, 0x02, 0x07, 0x00}, {"Key Signature: C# Major "}},
        {{0xFF, 0x59, 0x02, 0x07, 0x01}, {"Key Signature: A# Minor "}},
        {{0xFF, 0x59, 0x02, 0x08, 0x00}, {"Key Signature: sf=+8 mi=0 "}},
        {{0xFF, 0x59, 0x02, 0x7F, 0x01}, {"Key Signature: sf=+127 mi=1 "}},
        {{0xFF, 0x59, 0x02, 0x80, 0x00}, {"Key Signature: sf=-128 mi=0 "}},
        {{0xFF, 0x59, 0x02, 0xEC, 0x09}, {"Key Signature: sf=-20 mi=9 "}},
        {{0xFF, 0x59, 0x02, 0xF8, 0xFF}, {"Key Signature: sf=-8 mi=255 "}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(EventLines(c.event), c.lines) << ::testing::PrintToString(c.event);
    }
}

// The first text becomes the title if no tempo came before it, and further texts are other info
// until a tempo starts the numbering. Numbers run up to the track count; texts after that are
// bare. A line equal to one already listed is dropped, which is why the second "la" does not
// appear.
TEST(TextEvents, AreClassifiedByWhatCameBefore) {
    const struct {
        const char* what;
        // The events follow one another in a single scan, so each text is classified by the state
        // that the earlier ones left.
        Bytes body;
        std::vector<std::string> lines;
    } cases[] = {
        {"first text is the title, whatever its type; later ones before a tempo are other info",
         TextEvent(0x02, "(c) Us") + TextEvent(0x03, "Song") + TextEvent(0x01, "Note"),
         {"Title: (c) Us  ", "Other info: Song  ", "Other info: Note  "}},
        {"with three tracks, three texts are numbered after the tempo, the rest are bare",
         TextEvent(0x03, "Song") + Tempo(500000) + TextEvent(0x03, "Piano") +
             TextEvent(0x03, "Bass") + TextEvent(0x03, "Drums") + TextEvent(0x05, "la") +
             TextEvent(0x05, "la"),
         {"Title: Song  ", "Set tempo  500000", "Instruments: 2 ", "01 Piano  ", "02 Bass  ",
          "03 Drums  ", "la  "}},
        {"a second tempo numbers from 01 again; its Instruments line is a duplicate",
         Tempo(500000) + TextEvent(0x03, "Piano") + Tempo(400000) + TextEvent(0x03, "Piano") +
             TextEvent(0x03, "Bass"),
         {"Set tempo  500000", "Instruments: 2 ", "01 Piano  ", "Set tempo  400000", "02 Bass  "}},
        {"a tempo after texts does not relabel them",
         TextEvent(0x03, "Song") + TextEvent(0x03, "Lead") + Tempo(1) + TextEvent(0x03, "X"),
         {"Title: Song  ", "Other info: Lead  ", "Set tempo  1", "Instruments: 2 ", "01 X  "}},
        {"a text right after the tempo is numbered before any title",
         Tempo(1) + TextEvent(0x03, "Piano"),
         {"Set tempo  1", "Instruments: 2 ", "01 Piano  "}},
        {"an empty text", TextEvent(0x01, ""), {"Title:   "}},
        {"NUL and form feed show as blanks, the rest as they come",
         TextEvent(0x01, std::string("a\0b\fc\td\x80", 8)),
         {"Title: a b c\td\x80  "}},
        {"the counter moves on even when the numbered line is a duplicate",
         Tempo(1) + TextEvent(0x03, "A") + Tempo(2) + TextEvent(0x03, "A") + TextEvent(0x03, "B"),
         {"Set tempo  1", "Instruments: 2 ", "01 A  ", "Set tempo  2", "02 B  "}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(EventLines(c.body), c.lines) << c.what;
    }
}

// With 100 tracks the first 100 texts are numbered and the last one is bare. The hundredth shows
// only its last two digits, "00".
TEST(TextEvents, NumberingWrapsAtTwoDigitsAndEndsPastTheTrackCount) {
    Bytes body = Tempo(1);
    for (int i = 0; i < 101; ++i) {
        // Each text is different, so none is dropped as a duplicate and the places checked below
        // stay fixed.
        body = body + TextEvent(0x03, std::string("t").append(std::to_string(i)));
    }
    const auto lines = EventLines(body, 100);
    // Two lines from the tempo and 101 from the texts. Text number i is therefore at lines[i + 2],
    // and a wrong count must stop the test before the indexing.
    ASSERT_EQ(lines.size(), 103u);
    EXPECT_EQ(lines[2], "01 t0  ");
    EXPECT_EQ(lines[11], "10 t9  ");
    EXPECT_EQ(lines[101], "00 t99  ");
    EXPECT_EQ(lines[102], "t100  ");
}

// `size` letters, a different one at each place a cut or a shift could show.
std::string Letters(std::size_t size) {
    std::string text(size, ' ');
    for (std::size_t i = 0; i < size; ++i) {
        // The letters repeat every 23 places, which divides no power of two. A shift by 128 bytes
        // moves the pattern by 13 letters, so it cannot go unnoticed.
        text[i] = static_cast<char>('a' + i % 23);
    }
    return text;
}

// The lines' sizes and beginnings, for a failure message that stays readable with long lines.
std::string Summary(const std::vector<std::string>& lines) {
    std::string out;
    for (const std::string& line : lines) {
        out += "\n  " + std::to_string(line.size()) + " bytes: " + line.substr(0, 40);
    }
    return out;
}

// Each length byte carries seven bits, and a set top bit means that another follows, up to four
// bytes. So 81 00 is 1 * 128 + 0 = 128, and FF 7F is 127 * 128 + 127 = 16,383.
TEST(TextEvents, TheLengthIsAVariableLengthQuantity) {
    const std::vector<std::string> tempo = {"Set tempo  500000", "Instruments: 2 "};
    const struct {
        const char* what;
        Bytes length;      // the bytes between the type and the text
        std::size_t size;  // the text's bytes that follow them
        bool listed;       // whether the text is listed; the tempo after it is then found
    } cases[] = {
        {"0", {0x00}, 0, true},
        {"1", {0x01}, 1, true},
        {"127", {0x7F}, 127, true},
        {"128", {0x81, 0x00}, 128, true},
        {"129", {0x81, 0x01}, 129, true},
        {"255", {0x81, 0x7F}, 255, true},
        {"256", {0x82, 0x00}, 256, true},
        {"16,383", {0xFF, 0x7F}, 16'383, true},
        {"16,384", {0x81, 0x80, 0x00}, 16'384, true},
        {"2,097,152", {0x81, 0x80, 0x80, 0x00}, 2'097'152, true},
        {"four bytes, every top bit set: the fourth ends it",
         {0x81, 0x80, 0x80, 0x80},
         2'097'152,
         true},
        {"a length cut after its first byte", {0x81}, 0, false},
        {"a length cut after its third byte", {0x81, 0x80, 0x80}, 0, false},
        {"a text of 128 cut one byte short", {0x81, 0x00}, 127, false},
        {"the largest length, 268,435,455, with three bytes of text",
         {0xFF, 0xFF, 0xFF, 0x7F},
         3,
         false},
    };
    for (const auto& c : cases) {
        const std::string text = Letters(c.size);
        // The length is put in by hand and the text added raw, so that a row can declare a length
        // that its text does not have.
        Bytes event = Bytes{0xFF, 0x01} + c.length + Raw(text);
        std::vector<std::string> expected;
        // The tempo shows that the scan goes on exactly where the text ends: a length read too
        // long would swallow its first bytes. Rows that are cut get none, because its bytes would
        // be taken for the missing length or text.
        if (c.listed) {
            event = event + Tempo(500000);
            expected = {"Title: " + text + "  ", tempo[0], tempo[1]};
        }
        // Whole, and a byte at a time so that the length's bytes straddle the reads.
        for (const std::size_t chunk : {std::numeric_limits<std::size_t>::max(), std::size_t{1}}) {
            const auto lines = EventLines(event, 3, chunk);
            // Compared as a plain truth value because EXPECT_EQ would print both lists in full,
            // with texts of up to two megabytes.
            EXPECT_TRUE(lines == expected) << c.what << ", read " << chunk << " at a time; listed"
                                           << Summary(lines) << "\nexpected" << Summary(expected);
        }
    }
}

TEST(TextEvents, AMarkerInsideALongTextIsText) {
    // A tempo's bytes past the 129th byte of the text: taking the first length byte for the
    // length would leave them to the scan.
    const std::string text =
        Letters(150) + std::string("\xFF\x51\x03\x07\xA1\x20\xFF\x03\x02No", 11) + Letters(39);
    // The embedded bytes are a whole tempo of 500000 and a whole text "No". The length 200 is
    // written 81 48, that is 128 + 72, so it takes two bytes, as this test needs.
    ASSERT_EQ(text.size(), 200u);
    // "Next" as other info shows that the embedded tempo did not start the numbering.
    EXPECT_THAT(EventLines(TextEvent(0x01, text) + TextEvent(0x03, "Next")),
                ElementsAre("Title: " + text + "  ", "Other info: Next  "));
}

TEST(TextEvents, ACutTextChangesNoState) {
    // The cut text would have been the title; nothing is listed and a later scan starts afresh.
    ScanState state;
    listing::LineTable table;
    // The text declares five bytes but only two follow.
    const Bytes cut = Header(1, 2) + Bytes{0xFF, 0x03, 0x05, 'S', 'o'};
    ChunkedSource source(cut, 64);
    ExamineBytes(source, state, table);
    EXPECT_FALSE(state.TitleShown);
    // The two lines are the header's, for format and tracks.
    EXPECT_EQ(table.LineCount(), 2u);
}

// State and table are shared by both scans on purpose. The first leaves a title shown, the
// numbering on and one instrument counted, so each of these would show in the second listing if it
// were carried over.
TEST(TextEvents, EachScanStartsAfresh) {
    ScanState state;
    listing::LineTable table;
    const Bytes first = Header(1, 2) + TextEvent(0x03, "One") + Tempo(1) + TextEvent(0x03, "P");
    // Without a tempo here, "P" can only get a number from the first scan's state.
    const Bytes second = Header(0, 1) + TextEvent(0x03, "Two") + TextEvent(0x03, "P");
    ChunkedSource first_source(first, 64);
    ExamineBytes(first_source, state, table);
    ChunkedSource second_source(second, 64);
    ExamineBytes(second_source, state, table);
    // Only the second scan's lines are left: the table is emptied as well as the state.
    EXPECT_THAT(ListingOf({}, table).lines,
                ElementsAre("File Format = 0  [Midi 0] ", "Total Tracks =  0 ", "Title: Two  ",
                            "Other info: P  "));
    EXPECT_FALSE(state.Numbering);
    EXPECT_EQ(state.InstrumentNo, 0);
    // The state keeps the header's count of 1, although the listing shows 0.
    EXPECT_EQ(state.TrackCount, 1u);
}

}  // namespace
}  // namespace brindal::scanner::testing

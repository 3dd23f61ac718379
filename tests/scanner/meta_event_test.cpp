// What the decoders hand on: each listed event's kind and values, beside the lines made of them.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tests/scanner/scan_support.h"

namespace brindal::scanner::testing {
namespace {

// The fields a test compares for one event, held by value so that they can be checked after the
// scan has ended. The defaulted comparison covers every field, so a value set on an event that
// should not carry it fails the test too.
struct Seen {
    EventKind kind{};
    std::uint8_t type = 0;
    std::string text{};
    int instrument = 0;
    std::uint32_t tempo = 0;
    unsigned trackCount = 0;
    int numerator = 0;
    int denominatorPower = 0;
    int sharps = 0;
    int mode = 0;
    bool operator==(const Seen&) const = default;
};

class Recorder final : public EventObserver {
  public:
    // Filled by position, so the order here must follow the declaration order of Seen; two int
    // fields swapped would still compile. The text is copied into a string of its own.
    void Listed(const MetaEvent& e) override {
        seen.push_back({e.kind, e.type, std::string(e.text), e.instrument, e.tempo, e.trackCount,
                        e.numerator, e.denominatorPower, e.sharps, e.mode});
    }
    std::vector<Seen> seen;
};

struct Observed {
    std::vector<std::string> lines;
    std::vector<Seen> events;
};

// Reads 7 bytes at a time, so an event such as an 8-byte "Piano" text cannot arrive in one read.
// The lines are copied out because the table ends with this call.
Observed Observe(const Bytes& bytes, listing::ListingBounds bounds = {}) {
    ChunkedSource source(bytes, 7);
    ScanState state;
    listing::LineTable table(bounds);
    Recorder recorder;
    ExamineBytes(source, state, table, {}, kMostBytesScanned, &recorder);
    return {{table.Lines().begin(), table.Lines().end()}, recorder.seen};
}

using ::testing::ElementsAre;

TEST(MetaEvents, CarryTheirValuesBesideTheirLines) {
    // The length 5 keeps the zero byte inside the text; without it the string would end at "(c)".
    const auto observed =
        Observe(Header(1, 2) + TextEvent(0x03, "Song") + TextEvent(0x02, std::string("(c)\0x", 5)) +
                Tempo(600000) + Raw("\xFF\x58\x04\x06\x03\x18\x08") + Raw("\xFF\x59\x02\xFD\x01") +
                TextEvent(0x04, "Piano") + TextEvent(0x04, "Bass") + TextEvent(0x01, "bare"));
    // The tempo gives two lines but one event, so eleven lines stand against eight events. The
    // zero byte in the text is listed as a space.
    EXPECT_THAT(observed.lines,
                ElementsAre("File Format = 1  [Midi 1] ", "Total Tracks =  1 ", "Title: Song  ",
                            std::string("Other info: (c) x  "), "Set tempo  600000",
                            "Instruments: 1 ", "Time Signature:  6/8 ", "Key Signature: C  Minor ",
                            "01 Piano  ", "02 Bass  ", "bare  "));
    // Events hold the values as stored, not as listed: the tempo has the header's track count 2
    // where the line says 1, 6/8 is 6 and the power 3 (2 to the 3rd is 8), and the key byte 0xFD
    // is -3 as a signed number. The text keeps its zero byte.
    EXPECT_THAT(observed.events,
                ElementsAre(Seen{EventKind::Title, 0x03, "Song"},
                            Seen{EventKind::OtherText, 0x02, std::string("(c)\0x", 5)},
                            Seen{EventKind::Tempo, 0x51, "", 0, 600000, 2},
                            Seen{EventKind::TimeSignature, 0x58, "", 0, 0, 0, 6, 3},
                            Seen{EventKind::KeySignature, 0x59, "", 0, 0, 0, 0, 0, -3, 1},
                            Seen{EventKind::Instrument, 0x04, "Piano", 1},
                            Seen{EventKind::Instrument, 0x04, "Bass", 2},
                            Seen{EventKind::Text, 0x01, "bare"}));
}

// An event whose every line the listing refuses (a repeat, or past the listing's bound) is not
// handed on: the events are those the listing shows.
TEST(MetaEvents, RefusedLinesAreNotHandedOn) {
    // The second "Other" and the second tempo repeat lines already listed, which leaves three of
    // the five events.
    const auto repeated =
        Observe(Header(1, 3) + TextEvent(0x03, "Same") + TextEvent(0x03, "Other") +
                TextEvent(0x03, "Other") + Tempo(500000) + Tempo(500000));
    ASSERT_EQ(repeated.events.size(), 3u);
    EXPECT_EQ(repeated.events[0].kind, EventKind::Title);
    EXPECT_EQ(repeated.events[1].kind, EventKind::OtherText);
    EXPECT_EQ(repeated.events[2].kind, EventKind::Tempo);

    // The two header lines count towards the bound of 3, so "One" takes the last place and "Two"
    // is refused.
    const auto bounded =
        Observe(Header(1, 3) + TextEvent(0x03, "One") + TextEvent(0x03, "Two"), {.lines = 3});
    EXPECT_EQ(bounded.lines.size(), 3u);
    ASSERT_EQ(bounded.events.size(), 1u);
    EXPECT_EQ(bounded.events[0].text, "One");
}

// A long text, read in pieces, is handed on whole.
TEST(MetaEvents, LongTextIsHandedOnWhole) {
    // At 7 bytes a read this text takes more than 42,000 reads to arrive.
    const std::string text(300'000, 'x');
    const auto observed = Observe(Header(1, 3) + TextEvent(0x01, text));
    ASSERT_EQ(observed.events.size(), 1u);
    EXPECT_EQ(observed.events[0].text, text);
    EXPECT_EQ(observed.lines[2], "Title: " + text + "  ");
}

}  // namespace
}  // namespace brindal::scanner::testing

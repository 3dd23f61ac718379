// The header check and the marker walk, over bytes in memory.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tests/scanner/scan_support.h"

namespace brindal::scanner::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

TEST(Header, ListsFormatAndTrackLines) {
    // The tracks line gives the header's count less one: 0x0102 is 258 and is listed as 257. A
    // count of 0 gives -1, not a wrapped 65535, and the minus sign takes the place of the second
    // space. Formats above 2 have no bracketed name but are still accepted.
    const struct {
        Bytes header;
        const char* format_line;
        const char* tracks_line;
    } cases[] = {
        {Header(0, 1), "File Format = 0  [Midi 0] ", "Total Tracks =  0 "},
        {Header(1, 5), "File Format = 1  [Midi 1] ", "Total Tracks =  4 "},
        {Header(2, 3), "File Format = 2  [Midi 2] ", "Total Tracks =  2 "},
        {Header(5, 1), "File Format = 5   ", "Total Tracks =  0 "},
        {Header(255, 1), "File Format = 255   ", "Total Tracks =  0 "},
        {Header(1, 0x0102), "File Format = 1  [Midi 1] ", "Total Tracks =  257 "},
        {Header(1, 0), "File Format = 1  [Midi 1] ", "Total Tracks = -1 "},
        {Header(1, 0xFFFF), "File Format = 1  [Midi 1] ", "Total Tracks =  65534 "},
        // Only the low byte of the format counts.
        {Raw("MThd") + Bytes{0, 0, 0, 6, 7, 1, 0, 2, 0, 96}, "File Format = 1  [Midi 1] ",
         "Total Tracks =  1 "},
    };
    for (const auto& c : cases) {
        const auto listing = Scan(c.header);
        EXPECT_EQ(listing.verdict, ScanVerdict::Accepted);
        // ElementsAre also fixes the number of lines, so a bare header must list these two and no
        // more.
        EXPECT_THAT(listing.lines, ElementsAre(c.format_line, c.tracks_line));
    }
}

TEST(Header, RefusesWhatIsNotACompleteMidiHeader) {
    const Bytes full = Header(1, 2);
    // The cases from "MTrk" on have at least 14 bytes, so they are refused for their first four
    // bytes and not for their length. The match is exact in case and position: a space before
    // "MThd" is enough to fail. The tempo after "RIFF" is a good event, there to show that a
    // refused file is not searched for events.
    const Bytes cases[] = {
        {},
        Raw("MTh"),
        Raw("MThd"),
        Bytes(full.begin(), full.end() - 1),  // 13 bytes
        Raw("MTrk") + Bytes(10, 0),
        Raw("mthd") + Bytes(10, 0),
        Raw(" MThd") + Bytes(10, 0),
        Raw("RIFF") + Bytes(10, 0) + Tempo(500000),
    };
    for (const auto& bytes : cases) {
        const auto listing = Scan(bytes);
        EXPECT_EQ(listing.verdict, ScanVerdict::HeaderRefused) << bytes.size() << " bytes";
        EXPECT_THAT(listing.lines, IsEmpty());
    }
}

TEST(Header, ScanGoesOnAtByte14WhateverTheSizeField) {
    // A size of 0 and one of 0xFFFFFFFF both leave the event right after the header found.
    for (const std::uint8_t size : {0x00, 0xFF}) {
        Bytes header = Header(1, 2);
        // Bytes 4 to 7 are the header's size field. Filled with 0xFF they also look like markers,
        // so the exact listing below shows that the walk does not start inside the header.
        std::fill(header.begin() + 4, header.begin() + 8, size);
        EXPECT_THAT(Scan(header + Tempo(500000)).lines,
                    ElementsAre("File Format = 1  [Midi 1] ", "Total Tracks =  1 ",
                                "Set tempo  500000", "Instruments: 1 "));
    }
}

TEST(MarkerWalk, FindsMarkersWhereverTheyStand) {
    // The walk does not follow track or event lengths. The 8 bytes declared after type 0x7F cover
    // the whole "Bass" event and the zero after it, yet the title is found. In FF FF 51 the second
    // FF is used up as a type, so 51 no longer follows a marker and no tempo is listed. Types 0
    // and 8 lie just outside the text range 1 to 7.
    const struct {
        const char* what;
        Bytes body;
        std::vector<std::string> lines;
    } cases[] = {
        {"marker inside a delta time, followed by 0x51",
         Bytes{0x00, 0x90, 0x3C, 0x40, 0x81, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20},
         {"Set tempo  500000", "Instruments: 2 "}},
        {"text inside the data of an event with no decoder",
         Bytes{0xFF, 0x7F, 0x08} + TextEvent(0x03, "Bass") + Bytes{0x00},
         {"Title: Bass  "}},
        {"channel prefix and end of track list nothing",
         Bytes{0xFF, 0x20, 0x01, 0x00, 0x00, 0xFF, 0x2F, 0x00},
         {}},
        {"the byte after a marker is its type even when it is 0xFF",
         Bytes{0xFF, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20},
         {}},
        {"a marker right after the tempo's three bytes is found",
         Tempo(0x0F4240) + Bytes{0xFF, 0x58, 0x04, 0x03, 0x02, 0x18, 0x08},
         {"Set tempo  1000000", "Instruments: 2 ", "Time Signature:  3/4 "}},
        {"marker in the chunk length of a track",
         Raw("MTrk") + Bytes{0x00, 0x00, 0xFF, 0x59, 0x02, 0x01, 0x00},
         {"Key Signature: G  Major "}},
        {"text events of all seven types",
         TextEvent(1, "a") + TextEvent(2, "b") + TextEvent(3, "c") + TextEvent(4, "d") +
             TextEvent(5, "e") + TextEvent(6, "f") + TextEvent(7, "g") + TextEvent(8, "h") +
             TextEvent(0, "i"),
         {"Title: a  ", "Other info: b  ", "Other info: c  ", "Other info: d  ", "Other info: e  ",
          "Other info: f  ", "Other info: g  "}},
    };
    for (const auto& c : cases) {
        // EventLines drops the two header lines and by default declares 3 tracks, which is why a
        // tempo here is followed by "Instruments: 2".
        EXPECT_EQ(EventLines(c.body), c.lines) << c.what;
    }
}

TEST(MarkerWalk, EachTypeByteReachesItsOwnDecoderOrNone) {
    // The expected start of the first line for a type, or an empty string where nothing may be
    // listed. Types 1 to 7 all give "Title: " because every type gets a scan of its own, in which
    // its text is the first.
    const auto decoded_as = [](int type) -> std::string {
        if (type >= 0x01 && type <= 0x07) {
            return "Title: ";
        }
        switch (type) {
            case 0x51:
                return "Set tempo ";
            case 0x58:
                return "Time Signature: ";
            case 0x59:
                return "Key Signature: ";
            default:
                return {};
        }
    };
    // The counter is an int because a std::uint8_t would wrap from 255 to 0 and the loop would
    // never end.
    for (int type = 0; type <= 0xFF; ++type) {
        // The same four data bytes serve every type, and none of them is 0xFF, so no second marker
        // can add a line. The length byte is 4 for tempo and key signature as well, whose usual
        // lengths are 3 and 2, and they must be listed all the same.
        const auto lines =
            EventLines(Bytes{0xFF, static_cast<std::uint8_t>(type), 0x04} + Raw("ABCD"));
        const std::string prefix = decoded_as(type);
        if (prefix.empty()) {
            EXPECT_THAT(lines, IsEmpty()) << "type " << type;
        } else {
            // Stops the test here if nothing was listed, since the next line reads the first
            // element.
            ASSERT_FALSE(lines.empty()) << "type " << type;
            EXPECT_EQ(lines[0].substr(0, prefix.size()), prefix) << "type " << type;
        }
    }
}

TEST(MarkerWalk, AnEventCutShortByTheEndListsNothing) {
    const Bytes tempo = Tempo(500000);
    const Bytes time_signature = {0xFF, 0x58, 0x04, 0x04, 0x02, 0x18, 0x08};
    const Bytes key_signature = {0xFF, 0x59, 0x02, 0x00, 0x00};
    const Bytes text = TextEvent(0x03, "Piano");
    for (const Bytes* event : {&tempo, &time_signature, &key_signature, &text}) {
        // Every cut from "marker only" to "one byte missing".
        for (std::size_t kept = 1; kept < event->size(); ++kept) {
            // The complete title in front shows that a cut event leaves earlier lines alone. A cut
            // text must not be listed in part: "Piano" with 7 of its 8 bytes kept must not appear
            // as "Pian".
            const Bytes body =
                TextEvent(0x01, "Song") +
                Bytes(event->begin(), event->begin() + static_cast<std::ptrdiff_t>(kept));
            const auto listing = Scan(Header(1, 2) + body);
            EXPECT_EQ(listing.verdict, ScanVerdict::Accepted);
            EXPECT_THAT(listing.lines, ElementsAre("File Format = 1  [Midi 1] ",
                                                   "Total Tracks =  1 ", "Title: Song  "))
                << "kept " << kept << " of " << event->size() << " bytes";
        }
    }
}

TEST(MarkerWalk, ListingDoesNotDependOnHowTheBytesArrive) {
    // Holds each kind of decoded event, a marker followed by 0xFF, and a lone marker as the last
    // byte, whose type never comes.
    const Bytes file = Header(1, 3) + TextEvent(0x03, "Song") + Bytes{0x00} + Tempo(1) +
                       TextEvent(0x03, "Piano") + Bytes{0xFF, 0xFF, 0x00} +
                       Bytes{0xFF, 0x58, 0x04, 0x06, 0x03, 0x18, 0x08} +
                       Bytes{0xFF, 0x59, 0x02, 0xFD, 0x01} + TextEvent(0x03, "Bass") + Bytes{0xFF};
    const auto whole = Scan(file);
    // Two header lines, two for the tempo, three texts and the two signatures make nine. Without
    // this check, two listings that are both empty would pass as equal.
    ASSERT_EQ(whole.lines.size(), 9u);
    // With a chunk of 1 every event is split at every byte; the larger sizes move the splits to
    // other places.
    for (const std::size_t chunk : {1, 2, 3, 5, 7, 13}) {
        const auto pieces = Scan(file, chunk);
        EXPECT_EQ(pieces.verdict, ScanVerdict::Accepted);
        EXPECT_EQ(pieces.lines, whole.lines) << "chunk " << chunk;
    }
}

// Hands out all its bytes in the first read and fails from the second on. A failure is an empty
// optional, unlike the count of 0 that ChunkedSource returns at the end of its bytes. The bytes
// are held by reference and must outlive the source.
class FailingSource final : public ByteSource {
  public:
    explicit FailingSource(const Bytes& first) : first_(first) {}

    std::optional<std::size_t> Fill(std::span<std::uint8_t> buffer) override {
        if (given_) {
            return std::nullopt;
        }
        given_ = true;
        // Copies without looking at the buffer's size, so the bytes given must fit into the first
        // buffer the scan offers.
        std::copy(first_.begin(), first_.end(), buffer.begin());
        return first_.size();
    }

  private:
    const Bytes& first_;
    bool given_ = false;
};

TEST(MarkerWalk, AFailedReadIsReportedNotTakenForTheEnd) {
    ScanState state;
    listing::LineTable table;

    const Bytes good = Header(0, 1) + TextEvent(0x03, "Song");
    FailingSource after_header(good);
    const auto late = ExamineBytes(after_header, state, table);
    EXPECT_EQ(late.verdict, ScanVerdict::Unreadable);
    EXPECT_FALSE(late.reason.empty());
    // The two header lines and the title, listed before the read failed, stay in the table
    // although the verdict is Unreadable.
    EXPECT_EQ(table.LineCount(), 3u);

    // Four bytes followed by a plain end would be HeaderRefused; followed by a failed read they
    // must be Unreadable. The table still holds three lines from the scan above, so the count of 0
    // also shows that a new scan clears it.
    const Bytes part = Raw("MThd");
    FailingSource in_header(part);
    EXPECT_EQ(ExamineBytes(in_header, state, table).verdict, ScanVerdict::Unreadable);
    EXPECT_EQ(table.LineCount(), 0u);
}

// Bytes already in memory are scanned where they stand, with the same lines, verdict and end as
// when they come from a source, also when the byte bound cuts the scan short.
TEST(InPlace, ListsAsAScanOfTheSameBytesFromASource) {
    const Bytes song = Header(1, 2) + TextEvent(0x03, "Song") + TextEvent(0x04, "Piano") +
                       TextEvent(0x01, "after the bound");
    // The song is 47 bytes long: 14 of header, then events of 7, 8 and 18. A bound equal to its
    // size is the edge where nothing is cut, 10 less ends inside the last text after "after", and
    // 13 is one byte short of a header.
    const struct {
        Bytes bytes;
        std::uint64_t most;
    } cases[] = {
        {song, kMostBytesScanned},
        {song, song.size()},
        {song, song.size() - 10},
        {song, 13},
        {Raw("RIFF not a MIDI file"), kMostBytesScanned},
        {{}, kMostBytesScanned},
    };
    for (const auto& c : cases) {
        // One state serves both scans while each has its own table, so anything the first scan
        // left behind in the state would show as a difference in the second.
        ScanState state;
        listing::LineTable from_source;
        ChunkedSource source(c.bytes, 7);
        const auto expected = ExamineBytes(source, state, from_source, {}, c.most);
        listing::LineTable in_place;
        const auto report = ExamineInPlace(c.bytes, state, in_place, c.most);
        EXPECT_EQ(report.verdict, expected.verdict) << c.bytes.size() << " bytes, " << c.most;
        EXPECT_EQ(report.end, expected.end) << c.bytes.size() << " bytes, " << c.most;
        EXPECT_EQ(ListingOf(report, in_place).lines, ListingOf(expected, from_source).lines);
    }
}

}  // namespace
}  // namespace brindal::scanner::testing

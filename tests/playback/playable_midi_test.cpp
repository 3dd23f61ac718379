/*
 * Builds MIDI files byte by byte and checks the length that ReadMidiTiming finds in them, whole or
 * damaged. One table of cases feeds two parameterized tests: the first compares the timing with
 * the expected seconds and damage flag, the second passes file and timing to PlayableImage and
 * times the result again, so a new row must hold for both. Two plain tests cover files that are
 * refused outright and a file cut at each length from the bare header up.
 */
#include "playback/playable_midi.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/midi_bytes.h"
#include "tests/support/test_names.h"

namespace brindal::playback {
namespace {

using testing::Append;
using testing::Be;
using testing::Bytes;
using testing::Chunk;
using testing::Events;
using testing::Header;
using testing::Smf;

// For a damaged file, `seconds` is the length up to the last event that could be read whole, not
// zero and not the length intended.
struct TimingCase {
    std::string name;
    Bytes file;
    double seconds;
    bool damaged;
};

// GoogleTest finds this by argument-dependent lookup and prints the name instead of the file's raw
// bytes.
void PrintTo(const TimingCase& c, std::ostream* os) {
    *os << c.name;
}

// `cut` must not exceed the file's size: the subtraction is unsigned and would wrap. Chunk lengths
// stay as written, so the last track then claims more bytes than remain.
Bytes Truncated(Bytes file, std::size_t cut) {
    file.resize(file.size() - cut);
    return file;
}

// One quarter note at 480 ticks per quarter is half a second at the default tempo.
const Events kOneSecondMelody =
    Events{}.NoteOn(0, 0, 60).NoteOff(480, 0, 60).NoteOn(0, 0, 62).NoteOff(480, 0, 62).End();

// Pairs of a note on and its note off, each a four-byte event `delta` ticks after the last: the
// shape most notes are stored in, which the timing reads several events at a time.
Events& Notes(Events& events, int pairs, std::uint32_t delta) {
    // Adds 2 * pairs * delta ticks. The four-byte shape holds only while `delta` is below 128,
    // since a larger one needs a second byte.
    for (int i = 0; i < pairs; ++i) {
        events.NoteOn(delta, 0, 60 + i % 12).NoteOff(delta, 0, 60 + i % 12);
    }
    return events;
}

// At 480 ticks per quarter and the default tempo, 960 ticks last one second, hence the divisor 960
// in several rows.
std::vector<TimingCase> TimingCases() {
    std::vector<TimingCase> cases;
    {
        // 960 ticks at 120 beats, then 1160 at 60, among them a note off in the running status a
        // run left and a delta time of two bytes.
        Events runs;
        Notes(runs, 12, 40).Program(0, 0, 5).Tempo(0, 1000000);
        // 480 ticks of pairs, then 40, 200 and 40, then 400 from the last pairs make the 1160. The
        // raw event has no status byte, and 200 is the delta that needs two bytes.
        Notes(runs, 6, 40).Raw(40, {60, 0}).NoteOn(200, 0, 60).NoteOff(40, 0, 60);
        Notes(runs, 5, 40).End();
        cases.push_back({"runs of notes broken by other events", Smf(0, 480, {runs}),
                         1.0 + 1160.0 / 480, false});
    }
    {
        Events run;
        // 24 events of 40 ticks. Losing two bytes leaves the last one with only its delta and
        // status, so its 40 ticks don't count: 920 remain.
        Notes(run, 12, 40);
        cases.push_back({"a run of notes cut inside its last note",
                         Truncated(Smf(0, 480, {run}), 2), 920.0 / 960, true});
        Events bad;
        // The third raw byte has its high bit set where a velocity belongs. Reading stops there,
        // after 12 * 40 = 480 ticks, and the notes that follow add nothing.
        Notes(bad, 6, 40).Raw(40, {0x90, 0x3C, 0x90});
        Notes(bad, 6, 40).End();
        cases.push_back(
            {"a status byte inside a run of notes is damage", Smf(0, 480, {bad}), 0.5, true});
    }
    {
        // Long enough for the widest vectors four at a time, and broken where one of them began.
        Events run;
        Notes(run, 100, 24).End();
        cases.push_back({"a long run of notes", Smf(0, 480, {run}), 200.0 * 24 / 960, false});
        Events bad;
        Notes(bad, 20, 48).Raw(48, {0x90, 0x3C, 0x90});
        Notes(bad, 20, 48).End();
        cases.push_back({"a status byte after a long run of notes is damage", Smf(0, 480, {bad}),
                         40.0 * 48 / 960, true});
    }
    cases.push_back({"default tempo", Smf(0, 480, {kOneSecondMelody}), 1.0, false});
    cases.push_back(
        {"tempo change mid-track",
         Smf(0, 480, {Events{}.NoteOn(0, 0, 60).Tempo(480, 1000000).NoteOff(480, 0, 60).End()}),
         1.5, false});
    // 192 ticks are two quarters at 0.25 s, and the other 192 are two at 1 s. The notes' own track
    // holds no tempo.
    cases.push_back({"tempo map in the first track times the others",
                     Smf(1, 96,
                         {Events{}.Tempo(0, 250000).Tempo(192, 1000000).End(),
                          Events{}.NoteOn(0, 1, 60).NoteOff(384, 1, 60).End()}),
                     0.5 + 2.0, false});
    cases.push_back({"end of track delay counts",
                     Smf(0, 480, {Events{}.NoteOn(0, 0, 60).NoteOff(480, 0, 60).End(960)}), 1.5,
                     false});
    cases.push_back({"running status",
                     Smf(0, 480,
                         {Events{}
                              .NoteOn(0, 0, 60)
                              .Raw(240, {62, 100})
                              .Raw(240, {60, 0})
                              .Raw(480, {62, 0})
                              .End()}),
                     1.0, false});
    // Program change and channel pressure carry one data byte. Taking two would swallow the next
    // delta time.
    cases.push_back(
        {"two-byte channel messages without running status confusion",
         Smf(0, 480, {Events{}.Program(0, 0, 19).Raw(0, {0xD0, 0x40}).NoteOn(960, 0, 60).End()}),
         1.0, false});
    // The payloads contain FF 2F, the start of an end-of-track event. Only skipping by the stated
    // lengths reaches the note at tick 960.
    cases.push_back({"sysex and meta data that look like events",
                     Smf(0, 480,
                         {Events{}
                              .Raw(0, {0xF0, 0x05, 0x7E, 0x7F, 0xFF, 0x2F, 0xF7})
                              .Raw(0, {0xFF, 0x01, 0x04, 0xFF, 0x2F, 0x00, 0x00})
                              .Raw(480, {0xF7, 0x02, 0xFF, 0x2F})
                              .NoteOn(480, 0, 60)
                              .End()}),
                     1.0, false});
    cases.push_back({"multi-byte delta time",
                     Smf(0, 16384, {Events{}.NoteOn(0, 0, 60).NoteOff(0x8000, 0, 60).End()}), 1.0,
                     false});
    cases.push_back({"format 1: the longest track wins",
                     Smf(1, 480,
                         {Events{}.End(480), Events{}.NoteOn(0, 0, 60).End(1920),
                          Events{}.NoteOn(0, 1, 60).End(960)}),
                     2.0, false});
    // The first track's tempo governs the second too: 960 ticks at 1 s per quarter. Played one
    // after another, the tracks would last longer.
    cases.push_back({"format 2: tracks played together, the longest gives the length",
                     Smf(2, 480, {Events{}.Tempo(0, 1000000).End(480), Events{}.End(960)}), 2.0,
                     false});
    cases.push_back(
        {"a later tempo change in another track on the same tick wins",
         Smf(1, 480, {Events{}.Tempo(0, 1000000).End(), Events{}.Tempo(0, 250000).End(960)}), 0.5,
         false});
    // The high byte E7 is -25 and the low byte 28 is 40, so 1000 ticks make a second.
    cases.push_back({"SMPTE 25 frames of 40 ticks ignores tempo",
                     Smf(0, 0xE728, {Events{}.Tempo(0, 1000000).NoteOn(0, 0, 60).End(2500)}), 2.5,
                     false});
    // The rate is 30000/1001 frames, not 29.97. The two differ here by about a microsecond, which
    // the tests' 1e-9 tolerance catches.
    cases.push_back(
        {"SMPTE 29.97 frames", Smf(0, 0xE364, {Events{}.End(2997)}), 2997 * 1001 / 3e6, false});

    // The header declares two tracks, so the foreign chunk must not count as one, or the longer
    // track would be missed.
    Bytes unknown_chunk = Header(1, 2, 480);
    Append(unknown_chunk, Chunk("MTrk", Events{}.End(480).bytes()));
    Append(unknown_chunk, Chunk("XFIH", Bytes(10, 0x90)));
    Append(unknown_chunk, Chunk("MTrk", Events{}.End(960).bytes()));
    cases.push_back({"unknown chunk skipped", unknown_chunk, 1.0, false});

    Bytes long_header = Chunk("MThd", {0, 0, 0, 1, 0x01, 0xE0, 0xAA, 0xBB});
    Append(long_header, Chunk("MTrk", kOneSecondMelody.bytes()));
    cases.push_back({"header longer than six bytes", long_header, 1.0, false});

    const Bytes whole = Smf(0, 480, {kOneSecondMelody});
    // The end of track takes four bytes, so the fifth is the last note off's velocity. That
    // event's 480 ticks are lost with it.
    cases.push_back({"truncated inside the last note off", Truncated(whole, 5), 0.5, true});
    cases.push_back({"ends after a delta time",
                     Smf(0, 480, {Events{}.NoteOn(0, 0, 60).Raw(0x4000, {})}), 0.0, true});
    Bytes chunk_past_end = Header(0, 1, 480);
    Append(chunk_past_end, Be(0x4D54726B, 4));
    // Added to a position in 32 bits, this length would wrap. The events are still read, up to the
    // file's end.
    Append(chunk_past_end, Be(0xFFFFFFF0, 4));
    Append(chunk_past_end, Events{}.NoteOn(0, 0, 60).NoteOff(960, 0, 60).bytes());
    cases.push_back({"track length beyond the file", chunk_past_end, 1.0, true});
    cases.push_back({"fewer tracks than declared",
                     [] {
                         Bytes f = Header(1, 3, 480);
                         Append(f, Chunk("MTrk", Events{}.End(480).bytes()));
                         return f;
                     }(),
                     0.5, true});
    // The meta event cancels the running status, so the last two data bytes belong to no event and
    // their 480 ticks don't count.
    cases.push_back(
        {"data byte with no running status stops the track",
         Smf(0, 480, {Events{}.NoteOn(480, 0, 60).Raw(0, {0xFF, 0x06, 0x00}).Raw(480, {60, 0})}),
         0.5, true});
    // A delta time has at most four bytes. The second track yields nothing, and the intact first
    // one gives the 0.5 s.
    Bytes five_byte_delta = Header(1, 2, 480);
    Append(five_byte_delta, Chunk("MTrk", Events{}.End(480).bytes()));
    Append(five_byte_delta, Chunk("MTrk", {0x81, 0x81, 0x81, 0x81, 0x01, 0x90, 0x3C, 0x40}));
    cases.push_back({"five-byte delta time is damage", five_byte_delta, 0.5, true});
    cases.push_back({"status byte inside channel data is damage",
                     Smf(0, 480, {Events{}.NoteOff(480, 0, 60).Raw(480, {0x90, 0x3C, 0x90})}), 0.5,
                     true});
    return cases;
}

class MidiTimingTable : public ::testing::TestWithParam<TimingCase> {};

TEST_P(MidiTimingTable, ReadsTheLengthFromTheTempoMap) {
    const TimingCase& c = GetParam();
    const MidiTiming timing = ReadMidiTiming(c.file);
    ASSERT_TRUE(timing.is_midi);
    EXPECT_NEAR(timing.seconds, c.seconds, 1e-9);
    EXPECT_EQ(timing.damaged, c.damaged);
}

// The clean copy handed to the synthesizer must time exactly like the file and be whole.
TEST_P(MidiTimingTable, PlayableImageKeepsTheLengthAndIsWhole) {
    const TimingCase& c = GetParam();
    const MidiTiming timing = ReadMidiTiming(c.file);
    const Bytes image = PlayableImage(c.file, timing);
    const MidiTiming again = ReadMidiTiming(image);
    ASSERT_TRUE(again.is_midi);
    EXPECT_NEAR(again.seconds, c.seconds, 1e-9);
    EXPECT_FALSE(again.damaged);
    // Even a track cut short keeps its place in the image.
    EXPECT_EQ(again.tracks.size(), timing.tracks.size());
    EXPECT_EQ(again.division, timing.division);
}

INSTANTIATE_TEST_SUITE_P(Files, MidiTimingTable, ::testing::ValuesIn(TimingCases()),
                         brindal::testing::NamedAfterParam{});

TEST(MidiTiming, RefusesWhatIsNoMidiFile) {
    const Bytes melody = Smf(0, 480, {kOneSecondMelody});
    Bytes wrong_id = melody;
    wrong_id[3] = 'D';
    Bytes zero_division = melody;
    zero_division[12] = zero_division[13] = 0;
    Bytes format_three = melody;
    format_three[9] = 3;
    Bytes odd_frames = melody;
    odd_frames[12] = 0xE6;  // -26 frames per second
    const Bytes short_header = Chunk("MThd", {0, 0, 0, 1});
    // The second case is one byte short of a 14-byte header, while the last has all 14 and so must
    // be refused for its content.
    const Bytes cases[] = {
        {},           Bytes(melody.begin(), melody.begin() + 13),
        wrong_id,     zero_division,
        format_three, odd_frames,
        short_header, Bytes{'R', 'I', 'F', 'F', 0, 0, 0, 4, 'W', 'A', 'V', 'E', 0, 0}};
    for (const Bytes& file : cases) {
        EXPECT_FALSE(ReadMidiTiming(file).is_midi) << "case of " << file.size() << " bytes";
    }
}

TEST(MidiTiming, CutsEveryPrefixOfAFileWithoutReadingPastIt) {
    const Bytes file = Smf(1, 480,
                           {Events{}.Tempo(0, 600000).Raw(0, {0xFF, 0x03, 0x02, 'P', 'i'}).End(),
                            Events{}
                                .Raw(0, {0xF0, 0x03, 0x41, 0x10, 0xF7})
                                .NoteOn(0, 0, 60)
                                .NoteOff(960, 0, 60)
                                .End(480)});
    const double whole = ReadMidiTiming(file).seconds;
    double previous = 0.0;
    // Starts at 14, the full header, because anything shorter is not MIDI at all.
    for (std::size_t size = 14; size <= file.size(); ++size) {
        // A heap copy of exactly `size` bytes, so that a read past it is caught by the sanitizer.
        const Bytes prefix(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(size));
        const MidiTiming timing = ReadMidiTiming(prefix);
        ASSERT_TRUE(timing.is_midi);
        // Holds because the tempo stands at tick 0, ahead of every delta that takes time: a longer
        // prefix only adds ticks and never retimes earlier ones.
        EXPECT_GE(timing.seconds, previous) << size;
        EXPECT_LE(timing.seconds, whole) << size;
        EXPECT_EQ(timing.damaged, size < file.size()) << size;
        previous = timing.seconds;
        EXPECT_FALSE(ReadMidiTiming(PlayableImage(prefix, timing)).damaged);
    }
    // The last prefix is the whole file: 1440 ticks at 0.6 s per quarter, 1.8 s.
    EXPECT_DOUBLE_EQ(previous, whole);
}

}  // namespace
}  // namespace brindal::playback

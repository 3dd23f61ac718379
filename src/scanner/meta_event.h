#pragma once

#include <cstdint>
#include <string_view>

namespace brindal::scanner {

// What a meta event's line is, as the scan tells it from the event and from what came before it.
enum class EventKind : std::uint8_t {
    Title,          // the first text before any tempo
    OtherText,      // a later text before the first tempo
    Instrument,     // a text after a tempo, numbered while no more than the file's tracks are
    Text,           // a text once more are numbered than the file has tracks: listed bare
    Tempo,          // also gives the instruments line that follows the tempo's own
    TimeSignature,  //
    KeySignature,   //
};

// One meta event the scan decoded: its kind and its values, before they are put into words.
// Only the fields of its kind are set.
struct MetaEvent {
    EventKind kind = EventKind::Text;
    std::uint8_t type = 0;  // the event's type byte: 0x01-0x07 for the texts, 0x51, 0x58, 0x59
    // The texts: their bytes as the file holds them, valid while the event is handed on.
    std::string_view text;
    int instrument = 0;       // Instrument: its number (the line shows its last two digits)
    std::uint32_t tempo = 0;  // Tempo: microseconds per quarter note
    unsigned trackCount = 0;  // Tempo: the header's track count, which the instruments line shows
    std::uint8_t numerator = 0;         // TimeSignature: the beats in a bar
    std::uint8_t denominatorPower = 0;  // TimeSignature: the beat is a 1/2^denominatorPower note
    std::int8_t sharps = 0;             // KeySignature: sharps above 0, flats below
    std::uint8_t mode = 0;              // KeySignature: 0 major, anything else minor
};

}  // namespace brindal::scanner

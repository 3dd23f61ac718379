#pragma once

#include <cstdint>
#include <string>

#include "scanner/byte_reader.h"
#include "scanner/event_lines.h"
#include "scanner/scan_state.h"

namespace brindal::scanner {

// The decoders of the meta events whose data are numbers. Each is called right after the marker
// and type byte, takes the event's length byte and its fixed number of data bytes, and hands on
// what it found. An event the file's end cuts short lists nothing.

// Tempo (type 0x51): hands on the tempo, which lists the instruments line too, then starts
// numbering instruments.
void DecodeTempo(ByteReader& reader, ScanState& state, EventLines& lines);

// Time signature (type 0x58).
void DecodeTimeSignature(ByteReader& reader, EventLines& lines);

// Key signature (type 0x59).
void DecodeKeySignature(ByteReader& reader, EventLines& lines);

// "Set tempo  500000": microseconds per quarter note, no blank after it.
std::string TempoLine(std::uint32_t tempo);

// "Instruments: 4 " for 5 tracks.
std::string InstrumentsLine(unsigned TrackCount);

// "Time Signature:  6/8 " for nn 6, dd 3. A denominator 2^dd too large for 64 bits is written
// as "2^dd" rather than wrapped.
std::string TimeSignatureLine(std::uint8_t nn, std::uint8_t dd);

// "Key Signature: C  Minor " for sf 0xFD (-3), mi 1.
std::string KeySignatureLine(std::uint8_t sf, std::uint8_t mi);

}  // namespace brindal::scanner

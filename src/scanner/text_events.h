#pragma once

#include <cstdint>

#include "listing/line_table.h"
#include "scanner/byte_reader.h"
#include "scanner/scan_state.h"

namespace brindal::scanner {

// The decoder of the seven text events (types 0x01 to 0x07), called right after the marker and
// type byte: takes the length byte, then hands over to GrabByte.
void DecodeText(ByteReader& reader, ScanState& state, listing::LineTable& lines);

// Takes a text of tot bytes and offers its line: the first text is the title, later ones before
// a tempo are other info, after a tempo they are numbered as instruments (InstrumentNo counts
// them), and once more are numbered than the file has tracks they are listed bare. NUL and form
// feed show as blanks; the line ends in two blanks. A text the file's end cuts short lists
// nothing and changes no state.
void GrabByte(ByteReader& reader, std::uint8_t tot, ScanState& state, listing::LineTable& lines);

}  // namespace brindal::scanner

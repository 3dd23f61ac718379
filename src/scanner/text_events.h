#pragma once

#include <cstdint>

#include "scanner/byte_reader.h"
#include "scanner/event_lines.h"
#include "scanner/scan_state.h"

namespace brindal::scanner {

// The decoder of the seven text events (types 0x01 to 0x07), called right after the marker and
// type byte: takes the text's length, a variable-length quantity of at most four bytes, then
// hands over to GrabByte. `type` is the event's type byte, handed on with the text. A length the
// file's end cuts short lists nothing.
void DecodeText(ByteReader& reader, std::uint8_t type, ScanState& state, EventLines& lines);

// Takes a text of tot bytes and hands it on to be listed: the first text is the title, later ones
// before a tempo are other info, after a tempo they are numbered as instruments (InstrumentNo
// counts them), and once more are numbered than the file has tracks they are listed bare. NUL and
// form feed show as blanks; the line ends in two blanks. A text the file's end cuts short lists
// nothing and changes no state. However long the text, no more of it is held than the listing
// could take: a text too long for the listing's text bound is read past, and its line then
// fills the listing as any line too long for it would.
void GrabByte(ByteReader& reader, std::uint8_t type, std::uint32_t tot, ScanState& state,
              EventLines& lines);

}  // namespace brindal::scanner

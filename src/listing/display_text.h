#pragma once

#include <string>
#include <string_view>

namespace brindal::listing {

// What the list shows of one stored line, as UTF-8.
//
// A stored line is byte characters exactly as they stand in the file. Where those bytes form
// valid UTF-8 that is not plain ASCII, the file was evidently written in UTF-8 and the decoded
// text is shown. Otherwise each byte is read as its Windows-1252 character, the code page most
// MIDI files were written under; the five bytes that code page leaves undefined (0x81, 0x8D,
// 0x8F, 0x90, 0x9D) show as U+FFFD, the replacement character.
//
// Every character that would not show, or would break the row, is replaced by a visible mark so
// that a line is always one row, and every mark is one that DejaVu Sans draws: line breaks (line
// feed, carriage return, a carriage return and line feed together, and through UTF-8 also NEL
// and the line and paragraph separators) by U+21B5 (↵), a tab by U+2192 (→), and every
// other C0 or C1 control and DEL by U+25E6 (◦).
std::string DisplayText(std::string_view line);

// Whether every byte of the text is printable ASCII, which DisplayText and DecodedText give back
// as it stands; most texts are, and need no copy made of them.
bool ShowsAsStored(std::string_view text);

// The characters of a stored text, as UTF-8, read as DisplayText reads them (UTF-8 where the
// bytes are, else Windows-1252) but with every character kept as it stands, controls included.
std::string DecodedText(std::string_view text);

}  // namespace brindal::listing

#pragma once

#include <string>
#include <string_view>

namespace brindal::file_names {

// A file name is a string of bytes, and not every one of them is valid UTF-8: an old archive's
// "caf\xe9.mid" is not. Qt decodes names as UTF-8 and turns each such byte into U+FFFD, which
// cannot be turned back, so that a file it lists could never be opened. Brindal carries a name
// in UTF-16 text instead as follows: the bytes that are valid UTF-8 as their characters, and
// each other byte b (always 0x80 or above) as the lone surrogate U+DC00 + b, which no valid
// UTF-8 can produce. The two conversions undo each other for every string of bytes.
std::u16string NameUnitsFromBytes(std::string_view bytes);
std::string BytesFromNameUnits(std::u16string_view name);

}  // namespace brindal::file_names

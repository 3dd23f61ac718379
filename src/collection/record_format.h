#pragma once

#include <string>
#include <string_view>

#include "collection/record.h"

namespace brindal::collection {

// A record as people read it: "==> name <==", then the lines the window lists, then a line
// "Error: why" for a file that could not be listed (whole) or "Cut: why" for a listing that
// stopped at a bound, then an empty line. No listed line is
// empty or is the "==> name <==" line, so records stay apart; names and lines show every
// control character as the window's mark for it.
void AppendText(std::string& out, const Record& record);

// A record as AppendText writes it, with each line's bytes escaped by EscapedLine rather than
// shown as the window shows them.
void AppendRaw(std::string& out, const Record& record);

// A record as one line of JSON (JSON Lines).
void AppendJson(std::string& out, const Record& record);

// A listed line with printable ASCII as itself, a backslash doubled and every other byte as
// \xHH: the same bytes on every system, for comparing listings.
std::string EscapedLine(std::string_view line);

}  // namespace brindal::collection

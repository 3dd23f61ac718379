#pragma once

#include <string>

#include "listing/line_table.h"
#include "scanner/examine.h"

namespace brindal::collection {

// What the window says of a listing that stopped before the file's end, in the same words.
std::string CutListingText(scanner::ListingEnd end, const listing::LineTable& lines);

// The window's message for a file without a MIDI header, on one line.
std::string NotMidiText();

}  // namespace brindal::collection

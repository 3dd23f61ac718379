#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "listing/line_table.h"
#include "scanner/examine.h"

namespace brindal::report {

// The sentences said of a scan that listed nothing, or failed partway: for a refused header the
// bad-header message, else that the file named `fileName` (its bytes as they stand) could not be
// read, and why. Lines are separated by "\n".
std::string UnscannedFileText(const scanner::ScanReport& report, std::string_view fileName);

// The sentences said of an accepted scan whose listing `lines` stopped at `end` before the end
// of the file, and now holds `listed` lines: all the table's, or fewer where a window had room
// for fewer.
std::string CutListingText(scanner::ListingEnd end, const listing::LineTable& lines,
                           std::size_t listed);

// A bound in bytes as the messages give it: whole gibibytes or mebibytes where it is one.
std::string SizeText(std::uint64_t bytes);

// A text of the program's own, with the line breaks it writes as "\r\n" as "\n".
std::string MessageText(std::string_view text);

// What is said of a file without a MIDI header, on one line, for a command line's message.
std::string NotMidiLine();

}  // namespace brindal::report

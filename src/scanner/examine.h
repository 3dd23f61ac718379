#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "listing/line_table.h"
#include "scanner/byte_source.h"
#include "scanner/scan_state.h"

namespace brindal::scanner {

enum class ScanVerdict {
    Accepted,       // the header was good; the lines are in the table
    HeaderRefused,  // not a MIDI file (kBadHeaderMessage); nothing was listed
    Unreadable,     // the file could not be read at all; ScanReport::reason says why
};

struct ScanReport {
    ScanVerdict verdict = ScanVerdict::Accepted;
    std::string reason;  // for Unreadable: one plain sentence, e.g. "The file does not exist."
};

// The message shown for a file that does not begin with a MIDI header.
inline constexpr std::string_view kBadHeaderMessage =
    "Non .MID file or corrupted file\r\nBad File Mode";

// Scans `file`: starts a new listing in `lines`, checks the header, lists the format and track
// lines, then decodes every known meta event found after the header. Reads only; never creates
// or changes a file. A path that is missing, not permitted, or not a regular file (a folder, a
// FIFO, a device, also through a link) is Unreadable and nothing is listed. Should reading fail
// partway, the verdict is Unreadable too and the lines found before the failure stay listed.
ScanReport ExamineMidifile(const std::filesystem::path& file, ScanState& state,
                           listing::LineTable& lines);

// The same scan over any source of bytes.
ScanReport ExamineBytes(ByteSource& source, ScanState& state, listing::LineTable& lines);

}  // namespace brindal::scanner

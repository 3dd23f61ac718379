#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "listing/line_table.h"

namespace brindal::scanner {

// What one scan knows about the file so far. Every scan sets all fields afresh.
struct ScanState {
    int FileFormat = 0;             // low byte of the header's format field
    unsigned TrackCount = 0;        // the header's track count
    bool Numbering = false;         // texts are now numbered as instruments
    int InstrumentNo = 0;           // number the next numbered text gets
    bool TitleShown = false;        // a "Title: " line was produced in this scan
};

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
inline constexpr std::string_view kBadHeaderMessage = "Non .MID file or corrupted file\r\nBad File Mode";

// Scans `file`: starts a new listing in `lines`, checks the header, lists the format and track
// lines, then decodes every known meta event found after the header. Reads only; never creates
// or changes a file.
ScanReport ExamineMidifile(const std::filesystem::path& file, ScanState& state,
                           listing::LineTable& lines);

}  // namespace brindal::scanner

#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>

#include "listing/line_table.h"
#include "scanner/byte_reader.h"
#include "scanner/byte_source.h"
#include "scanner/event_lines.h"
#include "scanner/scan_state.h"

namespace brindal::scanner {

enum class ScanVerdict {
    Accepted,       // the header was good; the lines are in the table
    HeaderRefused,  // not a MIDI file (kBadHeaderMessage); nothing was listed
    Unreadable,     // the file could not be read at all; ScanReport::reason says why
};

// Whether an accepted scan listed everything the file holds.
enum class ListingEnd {
    Whole,        // the scan read the file to its end
    AtBound,      // the listing reached its bounds; the rest of the file was not read
    AtByteBound,  // the scan read as many bytes as one scan may; the rest was not read
    OutOfMemory,  // memory ran out; the rest of the file was not read
};

// How many bytes of a file one scan reads at most: far above any real MIDI file, and few
// enough that a huge or sparse file holds the window a second or so at most.
inline constexpr std::uint64_t kMostBytesScanned = std::uint64_t{1} << 30;

struct ScanReport {
    ScanVerdict verdict = ScanVerdict::Accepted;
    std::string reason;  // for Unreadable: one plain sentence, e.g. "The file does not exist."
    ListingEnd end = ListingEnd::Whole;  // for Accepted; the lines listed before it stay
};

// The message shown for a file that does not begin with a MIDI header.
inline constexpr std::string_view kBadHeaderMessage =
    "Non .MID file or corrupted file\r\nBad File Mode";

// Scans `file`: starts a new listing in `lines`, checks the header, lists the format and track
// lines, then decodes every known meta event found after the header. Reads only; never creates
// or changes a file. A path that is missing, not permitted, or not a regular file (a folder, a
// FIFO, a device, also through a link) is Unreadable and nothing is listed. Should reading fail
// partway, the verdict is Unreadable too and the lines found before the failure stay listed.
// The scan stops reading once the listing is full, after `mostBytes` bytes, and when memory
// runs out; either way it throws nothing and keeps the lines listed so far (ScanReport::end).
// An observer is told of every event the listing took a line of, with its values.
ScanReport ExamineMidifile(const std::filesystem::path& file, ScanState& state,
                           listing::LineTable& lines, const ReadProgress& progress = {},
                           std::uint64_t mostBytes = kMostBytesScanned,
                           EventObserver* observer = nullptr);

// Opens `file` and reads its header as a scan begins, listing nothing: Accepted for a file that
// a scan would take, else HeaderRefused or Unreadable with its reason, as ExamineMidifile
// reports them.
ScanReport CheckMidifile(const std::filesystem::path& file);

// The same scan over any source of bytes.
ScanReport ExamineBytes(ByteSource& source, ScanState& state, listing::LineTable& lines,
                        const ReadProgress& progress = {},
                        std::uint64_t mostBytes = kMostBytesScanned,
                        EventObserver* observer = nullptr);

// The same scan over bytes already in memory, read where they are.
ScanReport ExamineInPlace(std::span<const std::uint8_t> bytes, ScanState& state,
                          listing::LineTable& lines, std::uint64_t mostBytes = kMostBytesScanned,
                          EventObserver* observer = nullptr);

}  // namespace brindal::scanner

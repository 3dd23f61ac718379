#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "scanner/byte_reader.h"

namespace brindal::scanner {

// The first 14 bytes of a MIDI file.
struct HeaderRecord {
    std::array<std::uint8_t, 4> Id;
    std::array<std::uint8_t, 4> Size;  // not used: the scan goes on at byte 14 whatever it says
    std::array<std::uint8_t, 2> Format;
    std::array<std::uint8_t, 2> Tracks;
    std::array<std::uint8_t, 2> Division;  // not used
};

// Takes the 14 header bytes. Nothing when they do not begin with "MThd", or when the file ends
// before all 14 are there, since such a file is not a MIDI file either.
std::optional<HeaderRecord> ReadHeader(ByteReader& reader);

// "File Format = 1  [Midi 1] "; formats above 2 have no label.
std::string FormatLine(int FileFormat);

// "Total Tracks =  4 " for 5 tracks: the line shows one less than the header's count.
std::string TracksLine(unsigned TrackCount);

}  // namespace brindal::scanner

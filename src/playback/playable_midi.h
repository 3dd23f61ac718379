#pragma once

// What the player makes of a file before the synthesizer sees it: the timing its own events give
// (length, tracks, damage) and a clean image of it that the synthesizer can play whole.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace brindal::playback {

// The complete events of one track chunk: the bytes from `offset` on, `length` long, up to and
// including its End of Track if `ended`, else up to the last event that could be read whole.
struct TrackSpan {
    std::size_t offset = 0;
    std::size_t length = 0;
    bool ended = false;
};

// What the file's own timing says about a Standard MIDI File.
struct MidiTiming {
    // False when the bytes do not start with a usable MIDI header; nothing else is then set.
    bool is_midi = false;
    int format = 0;
    // The header's division field as it stands (ticks per quarter note, or SMPTE when negative).
    std::uint16_t division = 0;
    bool smpte = false;
    // Time of the last event of the longest track, from the tempo map of all tracks.
    double seconds = 0.0;
    // The track chunks that were read, in file order, at most as many as the header declares.
    std::vector<TrackSpan> tracks;
    // True when a track stopped before its End of Track or fewer tracks than declared were found.
    bool damaged = false;
};

// Reads the header, every track's delta times and the tempo changes. Damaged files give what
// could be read up to the damage; the work is linear in the size of the file. Format 2 files
// are timed as their tracks are played: all together, the longest one giving the length.
MidiTiming ReadMidiTiming(std::span<const std::uint8_t> file);

// A clean copy of a readable file: its header with six bytes of fields and the track chunks
// cut to their complete events, each closed with an End of Track.
std::vector<std::uint8_t> PlayableImage(std::span<const std::uint8_t> file,
                                        const MidiTiming& timing);

}  // namespace brindal::playback

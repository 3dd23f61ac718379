#pragma once

// Pieces and levels the sound tests share.

#include <cstdint>

#include "tests/support/midi_bytes.h"

namespace brindal::testing {

// 480 ticks a quarter note: at the default tempo a quarter note is half a second.
inline constexpr std::uint16_t kPieceDivision = 480;
inline constexpr std::uint32_t kTicksPerSecond = 2 * kPieceDivision;

// A sample above this, about -40 dBFS, is clearly music rather than a trace.
inline constexpr int kSoundPeak = 300;

// An organ chord that sounds from the first block for `seconds` and is then let go.
inline Bytes HeldChord(double seconds) {
    const auto ticks = static_cast<std::uint32_t>(seconds * kTicksPerSecond);
    return Smf(0, kPieceDivision,
               {Events{}
                    .Program(0, 0, 19)
                    .NoteOn(0, 0, 60)
                    .NoteOn(0, 0, 64)
                    .NoteOn(0, 0, 67)
                    .NoteOff(ticks, 0, 60)
                    .NoteOff(0, 0, 64)
                    .NoteOff(0, 0, 67)
                    .End()});
}

}  // namespace brindal::testing

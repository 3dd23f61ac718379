// Feeds arbitrary bytes to the player's own reading of a file's tracks and tempo map, and to the
// clean copy it hands the synthesizer, which must read back as a whole, undamaged file.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <span>

#include "playback/playable_midi.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace brindal::playback;
    const std::span<const std::uint8_t> file{data, size};
    const MidiTiming timing = ReadMidiTiming(file);
    if (!timing.is_midi) {
        return 0;
    }
    if (!std::isfinite(timing.seconds) || timing.seconds < 0) {
        __builtin_trap();
    }
    for (const TrackSpan& track : timing.tracks) {
        if (track.offset > size || track.length > size - track.offset) {
            __builtin_trap();
        }
    }
    const auto image = PlayableImage(file, timing);
    const MidiTiming again = ReadMidiTiming(image);
    if (!again.is_midi || again.damaged) {
        __builtin_trap();
    }
    return 0;
}

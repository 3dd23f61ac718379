#pragma once

#include <cstdint>
#include <string>

namespace brindal::playback {

// How many bytes the samples of the soundfont at `path` take once loaded: the sample chunks of an
// SF2 file as they stand; for the samples of an SF3 file, which are Ogg Vorbis streams decoded
// at loading, their 16-bit frames, counted from the position that each stream's last page
// gives. Zero for a file that cannot be read as a soundfont.
std::uint64_t LoadedSampleBytes(const std::string& path);

}  // namespace brindal::playback

#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

namespace brindal::playback {

// The whole of a file that is to be played, read through one descriptor. Throws PlaybackError
// when the file cannot be opened, is no regular file, is far too large or cannot be read whole.
std::vector<std::uint8_t> ReadWholeFile(const std::filesystem::path& file);

}  // namespace brindal::playback

#include "playback/fluidsynth/file_reading.h"

#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <variant>

#include "playback/media_service.h"
#include "regular_file/open_regular_file.h"

namespace brindal::playback {
namespace {

// Far above any real MIDI file (the largest pieces in the wild are a few megabytes), and small
// enough that a huge or sparse file named .mid cannot make the player take gigabytes.
constexpr std::uint64_t kLargestPlayableFile = 64 * 1024 * 1024;

}  // namespace

std::vector<std::uint8_t> ReadWholeFile(const std::filesystem::path& file) {
    auto opened = regular_file::OpenRegularFile(file, kLargestPlayableFile);
    if (auto* failure = std::get_if<regular_file::OpenFailure>(&opened)) {
        throw PlaybackError(*failure);
    }
    const regular_file::OpenFile& in = std::get<regular_file::OpenFile>(opened);
    // What was measured through the descriptor is what is read through it.
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(in.size()));
    std::size_t filled = 0;
    while (filled < bytes.size()) {
        const ssize_t count = ::read(in.fd(), bytes.data() + filled, bytes.size() - filled);
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count <= 0) {
            // Unreadable, or cut shorter while being read: not the file that was measured.
            throw PlaybackError(PlaybackFailure::NotPlayable);
        }
        filled += static_cast<std::size_t>(count);
    }
    return bytes;
}

}  // namespace brindal::playback

#include "playback/fluidsynth/file_reading.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>

#include "playback/media_service.h"

namespace brindal::playback {
namespace {

// Far above any real MIDI file (the largest pieces in the wild are a few megabytes), and small
// enough that a huge or sparse file named .mid cannot make the player take gigabytes.
constexpr off_t kLargestPlayableFile = 64 * 1024 * 1024;

// Closes the descriptor it was given when it goes.
class ReadOnlyFile {
  public:
    explicit ReadOnlyFile(int fd) : fd_(fd) {}
    ~ReadOnlyFile() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    ReadOnlyFile(const ReadOnlyFile&) = delete;
    ReadOnlyFile& operator=(const ReadOnlyFile&) = delete;
    int fd() const { return fd_; }

  private:
    int fd_;
};

}  // namespace

// Reads the file through one descriptor, so what is checked is what is read: a FIFO, device or
// folder put in its place after a check can neither hang the open nor feed an endless read.
std::vector<std::uint8_t> ReadWholeFile(const std::filesystem::path& file) {
    if (file.empty()) {
        throw PlaybackError(PlaybackFailure::NotPlayable);
    }
    // Non-blocking only for the open: a FIFO without a writer would block it.
    const ReadOnlyFile in(::open(file.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC));
    struct stat info {};
    if (in.fd() < 0 || ::fstat(in.fd(), &info) != 0 || !S_ISREG(info.st_mode) ||
        info.st_size > kLargestPlayableFile) {
        throw PlaybackError(PlaybackFailure::NotPlayable);
    }
    const int flags = ::fcntl(in.fd(), F_GETFL);
    if (flags < 0 || ::fcntl(in.fd(), F_SETFL, flags & ~O_NONBLOCK) != 0) {
        throw PlaybackError(PlaybackFailure::NotPlayable);
    }
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(info.st_size));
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

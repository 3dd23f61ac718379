#include "scanner/file_source.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace brindal::scanner {
namespace {

std::string OpenFailureReason(int error) {
    switch (error) {
        case ENOENT:
            return "The file does not exist.";
        case EACCES:
        case EPERM:
            return "Permission to read the file was denied.";
        case ENOTDIR:
            return "A part of the file's path is not a folder.";
        default:
            return std::string("The file could not be opened: ") + std::strerror(error) + ".";
    }
}

std::string NotRegularReason(mode_t mode) {
    if (S_ISDIR(mode)) {
        return "The path names a folder, not a file.";
    }
    return "The path names a device, pipe or socket, not a regular file.";
}

}  // namespace

std::variant<std::unique_ptr<FileSource>, std::string> FileSource::Open(
    const std::filesystem::path& file) {
    // Non-blocking so that a FIFO with no writer cannot hang the open; no O_CREAT, so a missing
    // file stays missing; O_NOCTTY so a terminal reached by mistake never becomes ours.
    const int fd = ::open(file.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        return OpenFailureReason(errno);
    }
    std::unique_ptr<FileSource> source(new FileSource(fd));
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        return OpenFailureReason(errno);
    }
    if (!S_ISREG(info.st_mode)) {
        return NotRegularReason(info.st_mode);
    }
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        return OpenFailureReason(errno);
    }
    return source;
}

FileSource::~FileSource() {
    ::close(fd_);
}

std::optional<std::size_t> FileSource::Fill(std::span<std::uint8_t> buffer) {
    for (;;) {
        const ssize_t count = ::read(fd_, buffer.data(), buffer.size());
        if (count >= 0) {
            return static_cast<std::size_t>(count);
        }
        if (errno != EINTR) {
            return std::nullopt;
        }
    }
}

}  // namespace brindal::scanner

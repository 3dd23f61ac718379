#include "regular_file/open_regular_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

namespace brindal::regular_file {
namespace {

OpenFailure FromError(int error) {
    switch (error) {
        case ENOENT:
            return {OpenProblem::Missing};
        case EACCES:
        case EPERM:
            return {OpenProblem::Denied};
        case ENOTDIR:
            return {OpenProblem::PathThroughAFile};
        default:
            return {OpenProblem::Other, error};
    }
}

}  // namespace

std::string FailureText(const OpenFailure& failure) {
    switch (failure.problem) {
        case OpenProblem::Missing:
            return "The file does not exist.";
        case OpenProblem::Denied:
            return "Permission to read the file was denied.";
        case OpenProblem::PathThroughAFile:
            return "A part of the file's path is not a folder.";
        case OpenProblem::Folder:
            return "The path names a folder, not a file.";
        case OpenProblem::NotRegular:
            return "The path names a device, pipe or socket, not a regular file.";
        case OpenProblem::TooLarge:
            return "The file is too large.";
        case OpenProblem::Other:
            break;
    }
    return std::string("The file could not be opened: ") + std::strerror(failure.error) + ".";
}

OpenFile::~OpenFile() {
    if (fd_ >= 0) {
        ::close(fd_);
    }
}

OpenFile::OpenFile(OpenFile&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), size_(other.size_) {}

OpenFile& OpenFile::operator=(OpenFile&& other) noexcept {
    if (this != &other) {
        if (fd_ >= 0) {
            ::close(fd_);
        }
        fd_ = std::exchange(other.fd_, -1);
        size_ = other.size_;
    }
    return *this;
}

std::variant<OpenFile, OpenFailure> OpenRegularFile(const std::filesystem::path& file,
                                                    std::optional<std::uint64_t> largest) {
    // Non-blocking so that a FIFO with no writer cannot hang the open; no O_CREAT, so a missing
    // file stays missing; O_NOCTTY so a terminal reached by mistake never becomes ours.
    OpenFile opened(::open(file.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC), 0);
    if (opened.fd() < 0) {
        return FromError(errno);
    }
    struct stat info{};
    if (::fstat(opened.fd(), &info) != 0) {
        return FromError(errno);
    }
    if (S_ISDIR(info.st_mode)) {
        return OpenFailure{OpenProblem::Folder};
    }
    if (!S_ISREG(info.st_mode)) {
        return OpenFailure{OpenProblem::NotRegular};
    }
    const auto size = static_cast<std::uint64_t>(info.st_size);
    if (largest && size > *largest) {
        return OpenFailure{OpenProblem::TooLarge};
    }
    const int flags = ::fcntl(opened.fd(), F_GETFL);
    if (flags < 0 || ::fcntl(opened.fd(), F_SETFL, flags & ~O_NONBLOCK) != 0) {
        return FromError(errno);
    }
    opened.size_ = size;
    return opened;
}

}  // namespace brindal::regular_file

#include "regular_file/open_regular_file.h"

#include <fcntl.h>

#ifdef _WIN32
#include <io.h>
#include <windows.h>
#else
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <cerrno>
#include <cstring>
#include <utility>

namespace brindal::regular_file {
namespace {

void CloseDescriptor(int fd) {
#ifdef _WIN32
    ::_close(fd);
#else
    ::close(fd);
#endif
}

#ifdef _WIN32

// The system's own sentence for an error, without its closing stop and line break.
std::string SystemMessage(int error) {
    wchar_t* text = nullptr;
    const DWORD length = ::FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, static_cast<DWORD>(error), 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::string message;
    if (length > 0) {
        const int wide = static_cast<int>(length);
        message.resize(static_cast<std::size_t>(
            ::WideCharToMultiByte(CP_UTF8, 0, text, wide, nullptr, 0, nullptr, nullptr)));
        ::WideCharToMultiByte(CP_UTF8, 0, text, wide, message.data(),
                              static_cast<int>(message.size()), nullptr, nullptr);
    }
    ::LocalFree(text);
    while (!message.empty() && (message.back() == '.' || message.back() == ' ' ||
                                message.back() == '\r' || message.back() == '\n')) {
        message.pop_back();
    }
    return message.empty() ? "system error " + std::to_string(error) : message;
}

// Windows says "path not found" both when a folder on the way is missing and when a part of the
// path is a file; the nearest part that exists tells which.
OpenFailure FromPathNotFound(const std::filesystem::path& file) {
    for (std::filesystem::path part = file.parent_path(); !part.empty();
         part = part.parent_path()) {
        const DWORD attributes = ::GetFileAttributesW(part.c_str());
        if (attributes != INVALID_FILE_ATTRIBUTES) {
            return {(attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? OpenProblem::Missing
                                                                 : OpenProblem::PathThroughAFile};
        }
        if (part == part.parent_path()) {
            break;
        }
    }
    return {OpenProblem::Missing};
}

OpenFailure FromError(DWORD error, const std::filesystem::path& file) {
    switch (error) {
        case ERROR_FILE_NOT_FOUND:
            return {OpenProblem::Missing};
        case ERROR_PATH_NOT_FOUND:
            return FromPathNotFound(file);
        case ERROR_ACCESS_DENIED:
            return {OpenProblem::Denied};
        default:
            return {OpenProblem::Other, static_cast<int>(error)};
    }
}

#else

std::string SystemMessage(int error) {
    return std::strerror(error);
}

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

#endif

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
    return "The file could not be opened: " + SystemMessage(failure.error) + ".";
}

OpenFile::~OpenFile() {
    if (fd_ >= 0) {
        CloseDescriptor(fd_);
    }
}

OpenFile::OpenFile(OpenFile&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), size_(other.size_) {}

OpenFile& OpenFile::operator=(OpenFile&& other) noexcept {
    if (this != &other) {
        if (fd_ >= 0) {
            CloseDescriptor(fd_);
        }
        fd_ = std::exchange(other.fd_, -1);
        size_ = other.size_;
    }
    return *this;
}

#ifdef _WIN32

std::variant<OpenFile, OpenFailure> OpenRegularFile(const std::filesystem::path& file,
                                                    std::optional<std::uint64_t> largest) {
    // OPEN_EXISTING never creates a file. Backup semantics let a folder open too, so that it is
    // refused as a folder rather than as a file that may not be read. Others may go on writing,
    // renaming or deleting the file while it is open, as elsewhere.
    const HANDLE handle = ::CreateFileW(
        file.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
        OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        return FromError(::GetLastError(), file);
    }
    // The descriptor owns the handle from here on; reads through it are binary.
    const int fd = ::_open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_RDONLY | _O_BINARY);
    if (fd < 0) {
        const DWORD error = ::GetLastError();
        ::CloseHandle(handle);
        return OpenFailure{OpenProblem::Other, static_cast<int>(error)};
    }
    OpenFile opened(fd, 0);
    // Pipes, consoles and devices such as NUL are no files on a disk.
    if (::GetFileType(handle) != FILE_TYPE_DISK) {
        return OpenFailure{OpenProblem::NotRegular};
    }
    BY_HANDLE_FILE_INFORMATION info{};
    if (!::GetFileInformationByHandle(handle, &info)) {
        return FromError(::GetLastError(), file);
    }
    if ((info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        return OpenFailure{OpenProblem::Folder};
    }
    const std::uint64_t size =
        (static_cast<std::uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
    if (largest && size > *largest) {
        return OpenFailure{OpenProblem::TooLarge};
    }
    opened.size_ = size;
    return opened;
}

#else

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
    // Of the flags it was opened with, O_NONBLOCK is the only one that F_SETFL changes: setting
    // none clears it, without a call to ask for them first.
    if (::fcntl(opened.fd(), F_SETFL, 0) != 0) {
        return FromError(errno);
    }
    opened.size_ = size;
    return opened;
}

#endif

}  // namespace brindal::regular_file

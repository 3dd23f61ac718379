#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <variant>

namespace brindal::regular_file {

// Why a path could not be opened as a regular file to read.
enum class OpenProblem {
    Missing,
    Denied,
    PathThroughAFile,  // a part of the path before the last is no folder
    Folder,
    NotRegular,  // a device, FIFO or socket
    TooLarge,
    Other,  // any other error of the system, kept in OpenFailure::error
};

struct OpenFailure {
    OpenProblem problem;
    int error = 0;  // the system's error number (on Windows GetLastError's), for OpenProblem::Other
};

// One plain sentence saying why, the same wherever the program opens a file.
std::string FailureText(const OpenFailure& failure);

// A descriptor open for reading only, closed when the object goes.
class OpenFile {
  public:
    OpenFile(int fd, std::uint64_t size) : fd_(fd), size_(size) {}
    ~OpenFile();
    OpenFile(OpenFile&& other) noexcept;
    OpenFile& operator=(OpenFile&& other) noexcept;
    OpenFile(const OpenFile&) = delete;
    OpenFile& operator=(const OpenFile&) = delete;

    int fd() const { return fd_; }
    // The size when it was opened.
    std::uint64_t size() const { return size_; }

  private:
    friend std::variant<OpenFile, OpenFailure> OpenRegularFile(const std::filesystem::path&,
                                                               std::optional<std::uint64_t>);

    int fd_;
    std::uint64_t size_;
};

// Opens `file` for reading if it is a regular file (links are followed) no larger than
// `largest`. The open never creates a file and never blocks on a FIFO or device; what is checked
// is the open descriptor itself, so nothing put in the file's place after the check is read.
// The descriptor it returns reads blocking, as any file's does.
std::variant<OpenFile, OpenFailure> OpenRegularFile(
    const std::filesystem::path& file, std::optional<std::uint64_t> largest = std::nullopt);

}  // namespace brindal::regular_file

/*
 * Turns a path into a source of bytes for the scan: Open hands a refusal back as a sentence, and
 * Fill makes one successful read per call, so it may return fewer bytes than the buffer holds.
 */
#include "scanner/file_source.h"

#include <unistd.h>

#include <cerrno>

namespace brindal::scanner {

std::variant<std::unique_ptr<FileSource>, std::string> FileSource::Open(
    const std::filesystem::path& file) {
    auto opened = regular_file::OpenRegularFile(file);
    if (auto* failure = std::get_if<regular_file::OpenFailure>(&opened)) {
        return regular_file::FailureText(*failure);
    }
    // The constructor is private, so std::make_unique could not reach it.
    return std::unique_ptr<FileSource>(
        new FileSource(std::move(std::get<regular_file::OpenFile>(opened))));
}

std::optional<std::size_t> FileSource::Fill(std::span<std::uint8_t> buffer) {
    for (;;) {
        const ssize_t count = ::read(file_.fd(), buffer.data(), buffer.size());
        if (count >= 0) {
            return static_cast<std::size_t>(count);
        }
        // A signal that arrives before any byte was read is no failure, so the read is repeated.
        if (errno != EINTR) {
            return std::nullopt;
        }
    }
}

}  // namespace brindal::scanner

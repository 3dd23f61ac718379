#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <variant>

#include "regular_file/open_regular_file.h"
#include "scanner/byte_source.h"

namespace brindal::scanner {

// A regular file opened for reading only. Opening never creates a file and never blocks on a
// FIFO or device; anything but a regular file is refused before a byte is read.
class FileSource final : public ByteSource {
  public:
    // The open file, or one plain sentence saying why it cannot be scanned.
    static std::variant<std::unique_ptr<FileSource>, std::string> Open(
        const std::filesystem::path& file);

    std::optional<std::size_t> Fill(std::span<std::uint8_t> buffer) override;

  private:
    explicit FileSource(regular_file::OpenFile file) : file_(std::move(file)) {}

    regular_file::OpenFile file_;
};

}  // namespace brindal::scanner

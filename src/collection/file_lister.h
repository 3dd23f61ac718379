#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "collection/record.h"
#include "listing/line_table.h"
#include "regular_file/open_regular_file.h"
#include "scanner/event_lines.h"
#include "scanner/examine.h"
#include "scanner/scan_state.h"

namespace brindal::collection {

// The name's bytes as a path: on Windows, where names are wide, the bytes are its UTF-8.
std::filesystem::path PathOf(const std::string& name);

// Lists one file after another, reusing its buffers, so that listing many files costs no more
// memory than listing the largest of them.
class FileLister final : private scanner::EventObserver {
  public:
    FileLister() = default;

    // Lists the file; the record is valid until the next call. When the name the next call
    // will list is known and this file came from a disk, that one is opened once this one is
    // read and the system told to begin reading it, so that its reading goes on while this one
    // is scanned rather than after: still one file is being read at a time, and two are open.
    const Record& List(std::uint64_t index, std::string_view name,
                       std::optional<std::string_view> upcoming = std::nullopt);

  private:
    using Opened = std::variant<regular_file::OpenFile, regular_file::OpenFailure>;

    Opened Open(std::string_view name);
    // Opens the file the next call lists and has the system begin reading it.
    void OpenUpcoming(std::string_view name);
    void Listed(const scanner::MetaEvent& event) override;
    void Take(const scanner::ScanReport& report);
    void ReadAndScan(int fd, std::uint64_t size, std::optional<std::string_view> upcoming);
    // The reused buffer, made at least `size` bytes long; its old bytes are not kept.
    std::span<std::uint8_t> Room(std::size_t size);

    listing::LineTable lines_;
    scanner::ScanState state_;
    std::unique_ptr<std::uint8_t[]> bytes_;
    std::size_t room_ = 0;  // the bytes that bytes_ holds
    Record record_;
    // The file the next call lists, opened ahead, and its name.
    std::optional<Opened> upcoming_;
    std::string upcomingName_;
};

}  // namespace brindal::collection

#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "collection/record.h"
#include "listing/line_table.h"
#include "scanner/byte_source.h"
#include "scanner/event_lines.h"
#include "scanner/scan_state.h"

namespace brindal::collection {

// The name's bytes as a path: on Windows, where names are wide, the bytes are its UTF-8.
std::filesystem::path PathOf(const std::string& name);

// Lists one file after another, reusing its buffers, so that listing many files costs no more
// memory than listing the largest of them.
class FileLister final : private scanner::EventObserver {
  public:
    FileLister() = default;

    // Lists the file; the record is valid until the next call.
    const Record& List(std::uint64_t index, std::string name);

  private:
    void Listed(const scanner::MetaEvent& event) override;
    void Scan(scanner::ByteSource& source);
    void ReadAndScan(int fd, std::uint64_t size);

    listing::LineTable lines_;
    scanner::ScanState state_;
    std::vector<std::uint8_t> bytes_;
    Record record_;
};

}  // namespace brindal::collection

#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace brindal::listing {

// The lines of the current listing, in the order they were accepted.
//
// A line is a run of byte characters (each char is one byte of the scanned file, 0-255) and is
// kept exactly as offered, trailing blanks included. A line equal to one of the first
// kDuplicateWindow accepted lines is refused; later lines are not looked at, so beyond that
// window a line can be accepted twice. The table starts with kSlots slots and grows past them
// rather than losing a line.
class LineTable {
  public:
    static constexpr std::size_t kSlots = 100;
    static constexpr std::size_t kDuplicateWindow = 50;

    LineTable();

    // Begins a new listing: no lines, every slot empty.
    void StartListing();

    // Offers one line; returns whether it was accepted.
    bool SetTrue(std::string_view Inline);

    std::size_t LineCount() const { return LineCount_; }
    std::span<const std::string> Lines() const { return {slots_.data(), LineCount_}; }

  private:
    std::vector<std::string> slots_;
    std::size_t LineCount_ = 0;
};

}  // namespace brindal::listing

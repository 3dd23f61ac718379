#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <memory>
#include <string_view>
#include <vector>

namespace brindal::listing {

// How much one listing holds: the first bound reached ends it. No real MIDI file comes near
// either (the largest list a few thousand lines); they keep a made-up or damaged file from
// taking the machine's memory.
struct ListingBounds {
    std::size_t lines = 1'000'000;
    std::size_t textBytes = std::size_t{64} << 20;
};

class LineTable;

// The lines of a listing as a range of string views, first to last; valid until the table
// changes.
class LineRange {
  public:
    class iterator {
      public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = std::string_view;
        using difference_type = std::ptrdiff_t;
        using pointer = void;
        using reference = std::string_view;

        iterator() = default;
        std::string_view operator*() const;
        iterator& operator++() {
            ++index_;
            return *this;
        }
        iterator operator++(int) {
            iterator before = *this;
            ++index_;
            return before;
        }
        bool operator==(const iterator&) const = default;

      private:
        friend class LineRange;
        iterator(const LineTable* table, std::size_t index) : table_(table), index_(index) {}

        const LineTable* table_ = nullptr;
        std::size_t index_ = 0;
    };

    explicit LineRange(const LineTable& table) : table_(&table) {}

    iterator begin() const { return {table_, 0}; }
    iterator end() const;
    std::size_t size() const;
    std::string_view operator[](std::size_t i) const;

  private:
    const LineTable* table_;
};

// The lines of the current listing, in the order they were accepted.
//
// A line is a run of byte characters (each char is one byte of the scanned file, 0-255) and is
// kept exactly as offered, trailing blanks included. A line equal to one of the first
// kDuplicateWindow accepted lines is refused; later lines are not looked at, so beyond that
// window a line can be accepted twice.
//
// The lines are stored end to end in one block of text with the end offset of each beside it,
// a few bytes per line beyond the text itself. When a line does not fit within the bounds, the
// listing is full: that line and every later one are refused, and the lines before it stay.
class LineTable {
  public:
    static constexpr std::size_t kDuplicateWindow = 50;

    explicit LineTable(ListingBounds bounds = {});

    // Begins a new listing: no lines, and the memory of the previous one given back.
    void StartListing();

    // Offers one line; returns whether it was accepted. Should memory run out, std::bad_alloc
    // is thrown and the table stays as it was before the offer.
    bool SetTrue(std::string_view Inline);

    // Whether a line was refused because the listing had reached its bounds; from then on the
    // listing takes no more lines.
    bool Full() const { return full_; }
    // Whether the text bound, rather than the line bound, made the listing full.
    bool TextFull() const { return textFull_; }
    const ListingBounds& Bounds() const { return bounds_; }

    std::size_t LineCount() const { return ends_.size(); }
    std::string_view Line(std::size_t i) const {
        const std::size_t begin = i == 0 ? 0 : ends_[i - 1];
        return {text_.get() + begin, ends_[i] - begin};
    }
    LineRange Lines() const { return LineRange(*this); }

  private:
    struct Free {
        void operator()(char* text) const { std::free(text); }
    };

    bool IsRepeat(std::string_view line, std::uint64_t print) const;
    bool Fits(std::string_view line) const;
    void MakeTextRoom(std::size_t needed);

    ListingBounds bounds_;
    // Grown with realloc, which moves a large block's pages rather than copying its bytes, so
    // that growing never needs the room twice over.
    std::unique_ptr<char, Free> text_;
    std::size_t textSize_ = 0;
    std::size_t textCapacity_ = 0;
    std::vector<std::uint32_t> ends_;
    // The fingerprints of the lines in the duplicate window, so that an offer of a line as long
    // as one of them is mostly settled without comparing their text.
    std::array<std::uint64_t, kDuplicateWindow> windowPrints_{};
    bool full_ = false;
    bool textFull_ = false;
};

inline std::string_view LineRange::iterator::operator*() const {
    return table_->Line(index_);
}
inline LineRange::iterator LineRange::end() const {
    return {table_, table_->LineCount()};
}
inline std::size_t LineRange::size() const {
    return table_->LineCount();
}
inline std::string_view LineRange::operator[](std::size_t i) const {
    return table_->Line(i);
}

}  // namespace brindal::listing

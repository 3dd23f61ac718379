#include "listing/line_table.h"

#include <algorithm>
#include <functional>
#include <limits>

namespace brindal::listing {
namespace {

// The offsets are 32 bits wide.
constexpr std::size_t kMostTextBytes = std::numeric_limits<std::uint32_t>::max();

// Room for at least `needed` items, grown by doubling as usual but never past `most`, so that a
// listing near its bound holds no more memory than the bound allows.
template <typename T>
void MakeRoom(std::vector<T>& items, std::size_t needed, std::size_t most) {
    if (needed <= items.capacity()) {
        return;
    }
    const std::size_t doubled = std::max<std::size_t>(items.capacity() * 2, 64);
    items.reserve(std::min(std::max(doubled, needed), most));
}

}  // namespace

LineTable::LineTable(ListingBounds bounds) : bounds_(bounds) {
    bounds_.textBytes = std::min(bounds_.textBytes, kMostTextBytes);
}

void LineTable::StartListing() {
    // Assigning fresh vectors frees the old storage; clear() would keep it.
    text_ = std::vector<char>();
    ends_ = std::vector<std::uint32_t>();
    full_ = false;
}

bool LineTable::IsRepeat(std::string_view line, std::uint64_t hash) const {
    const std::size_t window = std::min(LineCount(), kDuplicateWindow);
    for (std::size_t i = 0; i < window; ++i) {
        if (windowHashes_[i] == hash && Line(i) == line) {
            return true;
        }
    }
    return false;
}

bool LineTable::Fits(std::string_view line) const {
    return LineCount() < bounds_.lines && line.size() <= bounds_.textBytes - text_.size();
}

bool LineTable::SetTrue(std::string_view Inline) {
    if (full_) {
        return false;
    }
    const std::uint64_t hash = std::hash<std::string_view>{}(Inline);
    if (IsRepeat(Inline, hash)) {
        return false;
    }
    if (!Fits(Inline)) {
        full_ = true;
        return false;
    }
    // All the memory is found before anything changes, so a failure leaves the table whole.
    MakeRoom(text_, text_.size() + Inline.size(), bounds_.textBytes);
    MakeRoom(ends_, ends_.size() + 1, bounds_.lines);
    const std::size_t index = LineCount();
    text_.insert(text_.end(), Inline.begin(), Inline.end());
    ends_.push_back(static_cast<std::uint32_t>(text_.size()));
    if (index < kDuplicateWindow) {
        windowHashes_[index] = hash;
    }
    return true;
}

}  // namespace brindal::listing

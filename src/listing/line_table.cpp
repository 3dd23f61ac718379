#include "listing/line_table.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>

namespace brindal::listing {
namespace {

// The offsets are 32 bits wide.
constexpr std::size_t kMostTextBytes = std::numeric_limits<std::uint32_t>::max();

// Room for at least `needed` items, grown by doubling as usual but never past `most`, so that a
// listing near its bound holds no more memory than the bound allows.
void MakeRoom(std::vector<std::uint32_t>& items, std::size_t needed, std::size_t most) {
    if (needed <= items.capacity()) {
        return;
    }
    const std::size_t doubled = std::max<std::size_t>(items.capacity() * 2, 64);
    items.reserve(std::min(std::max(doubled, needed), most));
}

// A fingerprint of a line from its first and last eight bytes: it takes the same short time
// whatever the line's length, and it tells apart most lines of one length, which tend to differ
// at one end or the other (a number, a name).
std::uint64_t Fingerprint(std::string_view line) {
    std::uint64_t head = 0;
    std::uint64_t tail = 0;
    const std::size_t edge = std::min<std::size_t>(line.size(), 8);
    if (edge == 0) {
        return 0;
    }
    std::memcpy(&head, line.data(), edge);
    std::memcpy(&tail, line.data() + line.size() - edge, edge);
    return head ^ (tail * 0x9E3779B97F4A7C15u);
}

}  // namespace

LineTable::LineTable(ListingBounds bounds) : bounds_(bounds) {
    bounds_.textBytes = std::min(bounds_.textBytes, kMostTextBytes);
}

void LineTable::StartListing() {
    text_.reset();
    textSize_ = 0;
    textCapacity_ = 0;
    // Assigning a fresh vector frees the old storage; clear() would keep it.
    ends_ = std::vector<std::uint32_t>();
    full_ = false;
    textFull_ = false;
}

void LineTable::MakeTextRoom(std::size_t needed) {
    if (needed <= textCapacity_) {
        return;
    }
    const std::size_t grown =
        std::min(std::max({textCapacity_ * 2, needed, std::size_t{4096}}), bounds_.textBytes);
    auto* moved = static_cast<char*>(std::realloc(text_.get(), grown));
    if (moved == nullptr) {
        throw std::bad_alloc();
    }
    (void)text_.release();
    text_.reset(moved);
    textCapacity_ = grown;
}

bool LineTable::IsRepeat(std::string_view line, std::uint64_t print) const {
    const std::size_t window = std::min(LineCount(), kDuplicateWindow);
    for (std::size_t i = 0; i < window; ++i) {
        const std::string_view listed = Line(i);
        if (windowPrints_[i] == print && listed.size() == line.size() && listed == line) {
            return true;
        }
    }
    return false;
}

bool LineTable::Fits(std::string_view line) const {
    return LineCount() < bounds_.lines && line.size() <= bounds_.textBytes - textSize_;
}

bool LineTable::SetTrue(std::string_view Inline) {
    if (full_) {
        return false;
    }
    const std::uint64_t print = Fingerprint(Inline);
    if (IsRepeat(Inline, print)) {
        return false;
    }
    if (!Fits(Inline)) {
        full_ = true;
        textFull_ = LineCount() < bounds_.lines;
        return false;
    }
    // All the memory is found before anything changes, so a failure leaves the table whole.
    MakeTextRoom(textSize_ + Inline.size());
    MakeRoom(ends_, ends_.size() + 1, bounds_.lines);
    const std::size_t index = LineCount();
    std::copy(Inline.begin(), Inline.end(), text_.get() + textSize_);
    textSize_ += Inline.size();
    ends_.push_back(static_cast<std::uint32_t>(textSize_));
    if (index < kDuplicateWindow) {
        windowPrints_[index] = print;
    }
    return true;
}

}  // namespace brindal::listing

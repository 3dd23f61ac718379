#include "listing/line_table.h"

#include <algorithm>

namespace brindal::listing {

LineTable::LineTable() : slots_(kSlots) {}

void LineTable::StartListing() {
    slots_.assign(kSlots, std::string{});
    LineCount_ = 0;
}

bool LineTable::SetTrue(std::string_view Inline) {
    // Only accepted lines are compared: the scan never offers an empty line, so an unused slot
    // could never match one anyway.
    const auto window = Lines().first(std::min(LineCount_, kDuplicateWindow));
    if (std::find(window.begin(), window.end(), Inline) != window.end()) {
        return false;
    }
    if (LineCount_ == slots_.size()) {
        slots_.emplace_back();
    }
    slots_[LineCount_] = Inline;
    ++LineCount_;
    return true;
}

}  // namespace brindal::listing

#include "scanner/key_table.h"

#include <optional>

#include "scanner/number_text.h"

namespace brindal::scanner {
namespace {

constexpr std::size_t kGroupWidth = 6;
constexpr std::size_t kNameWidth = 2;

// The group whose signature field holds sfnum, if any. Only a whole group's field counts, so no
// name is ever taken from outside the table.
std::optional<std::string_view> FindGroup(std::string_view table, std::string_view sfnum) {
    if (sfnum.empty() || sfnum.size() > kNameWidth) {
        return std::nullopt;
    }
    // One-character signatures ("0") fill their field with a trailing blank.
    std::string field(sfnum);
    field.resize(kNameWidth, ' ');
    for (std::size_t group = 0; group + kGroupWidth <= table.size(); group += kGroupWidth) {
        if (table.substr(group + kNameWidth, kNameWidth) == field) {
            return table.substr(group, kGroupWidth);
        }
    }
    return std::nullopt;
}

}  // namespace

std::string SignatureText(int signature) {
    if (signature < 0) {
        return SignedDigits('-', static_cast<std::uint64_t>(-static_cast<long long>(signature)));
    }
    if (signature == 0) {
        return "0";
    }
    return SignedDigits('+', static_cast<std::uint64_t>(signature));
}

std::string KeyOfTune(std::string_view sfnum, std::uint8_t minum) {
    auto group = FindGroup(KeyTable, sfnum);
    if (!group) {
        group = FindGroup(kOuterKeyTable, sfnum);
    }
    if (!group) {
        return "sf=" + std::string(sfnum) + " mi=" + Digits(minum);
    }
    if (minum == 0) {
        return std::string(group->substr(2 * kNameWidth, kNameWidth)) + " Major";
    }
    return std::string(group->substr(0, kNameWidth)) + " Minor";
}

}  // namespace brindal::scanner

#include "scanner/number_text.h"

namespace brindal::scanner {

std::string NumberText(long long n) {
    if (n < 0) {
        // Through unsigned so that the most negative value keeps its digits too.
        return "-" + Digits(0 - static_cast<std::uint64_t>(n));
    }
    return " " + Digits(static_cast<std::uint64_t>(n));
}

std::string Digits(std::uint64_t n) {
    return std::to_string(n);
}

std::string Int2Hex(std::uint8_t Dec) {
    static constexpr char kHexDigits[] = "0123456789ABCDEF";
    return {kHexDigits[Dec >> 4], kHexDigits[Dec & 0x0F]};
}

}  // namespace brindal::scanner

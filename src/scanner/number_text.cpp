#include "scanner/number_text.h"

#include <array>
#include <charconv>

namespace brindal::scanner {

std::string NumberText(long long n) {
    if (n < 0) {
        // Through unsigned so that the most negative value keeps its digits too.
        return SignedDigits('-', 0 - static_cast<std::uint64_t>(n));
    }
    return SignedDigits(' ', static_cast<std::uint64_t>(n));
}

std::string Digits(std::uint64_t n) {
    return std::to_string(n);
}

std::string SignedDigits(char sign, std::uint64_t n) {
    std::array<char, 1 + 20> text;  // the sign and the 20 digits of the largest 64-bit value
    text[0] = sign;
    const auto end = std::to_chars(text.data() + 1, text.data() + text.size(), n).ptr;
    return {text.data(), end};
}

std::string Int2Hex(std::uint8_t Dec) {
    static constexpr char kHexDigits[] = "0123456789ABCDEF";
    return {kHexDigits[Dec >> 4], kHexDigits[Dec & 0x0F]};
}

}  // namespace brindal::scanner

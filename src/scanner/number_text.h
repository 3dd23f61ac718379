#pragma once

#include <cstdint>
#include <string>

namespace brindal::scanner {

// The decimal text of n after one blank when n is 0 or more, after a minus sign otherwise:
// 4 gives " 4", -1 gives "-1". Every number in a listed line is written this way.
std::string NumberText(long long n);

// The plain decimal digits of n, with no leading blank.
std::string Digits(std::uint64_t n);

// The sign character followed by the plain decimal digits of n: ('+', 2) gives "+2".
std::string SignedDigits(char sign, std::uint64_t n);

// The byte's value as two uppercase hexadecimal digits: 5 gives "05", 255 gives "FF".
std::string Int2Hex(std::uint8_t Dec);

}  // namespace brindal::scanner

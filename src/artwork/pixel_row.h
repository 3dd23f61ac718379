#pragma once

#include <string_view>

namespace brindal::artwork {

// One row of a picture: character i is the pixel in column i, written as one hexadecimal digit
// that indexes Palette16.
using PixelRow = std::string_view;

// The palette index a row character stands for. Only "0"-"9" and upper-case "A"-"F" are digits;
// anything else, lower-case letters included, counts as 0 so that a damaged row still paints
// (black) instead of indexing outside the palette.
constexpr int DigitValue(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return 0;
}

}  // namespace brindal::artwork

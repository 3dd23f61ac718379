#pragma once

#include <string>
#include <string_view>

#include "artwork/palette.h"

namespace brindal::testing {

// The colours as a reader of the row text expects them, worked out without the painter's own
// digit function or palette table.
inline artwork::Rgb ExpectedColour(char c) {
    static constexpr std::string_view kDigits = "0123456789ABCDEF";
    static const artwork::Rgb kColours[16] = {
        {0, 0, 0},       {0, 0, 128},   {0, 128, 0},   {0, 128, 128},
        {128, 0, 0},     {128, 0, 128}, {128, 128, 0}, {192, 192, 192},
        {128, 128, 128}, {0, 0, 255},   {0, 255, 0},   {0, 255, 255},
        {255, 0, 0},     {255, 0, 255}, {255, 255, 0}, {255, 255, 255},
    };
    const int index =
        kDigits.find(c) == std::string_view::npos ? 0 : std::stoi(std::string(1, c), nullptr, 16);
    return kColours[index];
}

}  // namespace brindal::testing

#pragma once

#include <array>
#include <cstdint>

namespace brindal::artwork {

struct Rgb {
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;

    friend constexpr bool operator==(const Rgb&, const Rgb&) = default;
};

// The classic 16-colour palette, indexed by one hexadecimal digit.
inline constexpr std::array<Rgb, 16> Palette16 = {{
    {0, 0, 0},        // 0 black
    {0, 0, 128},      // 1 dark blue
    {0, 128, 0},      // 2 dark green
    {0, 128, 128},    // 3 dark cyan
    {128, 0, 0},      // 4 dark red
    {128, 0, 128},    // 5 dark magenta
    {128, 128, 0},    // 6 dark yellow
    {192, 192, 192},  // 7 light grey
    {128, 128, 128},  // 8 dark grey
    {0, 0, 255},      // 9 blue
    {0, 255, 0},      // A green
    {0, 255, 255},    // B cyan
    {255, 0, 0},      // C red
    {255, 0, 255},    // D magenta
    {255, 255, 0},    // E yellow
    {255, 255, 255},  // F white
}};

}  // namespace brindal::artwork

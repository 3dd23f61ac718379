// Feeds arbitrary bytes to the list's display decoding and checks that what it gives is one
// row of valid UTF-8.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "listing/display_text.h"

namespace {

// Returns whether `text` is valid UTF-8 holding no character that would break or hide a row.
bool IsOneVisibleRow(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        std::size_t length = lead < 0x80    ? 1
                             : lead >= 0xF0 ? 4
                             : lead >= 0xE0 ? 3
                             : lead >= 0xC2 ? 2
                                            : 0;
        if (length == 0 || i + length > text.size()) {
            return false;
        }
        char32_t code = length == 1 ? lead : lead & (0x7F >> length);
        for (std::size_t k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80) {
                return false;
            }
            code = (code << 6) | (next & 0x3F);
        }
        const bool control = code < 0x20 || (code >= 0x7F && code < 0xA0);
        const bool separator = code == 0x2028 || code == 0x2029;
        const bool surrogate = code >= 0xD800 && code < 0xE000;
        if (control || separator || surrogate || code > 0x10FFFF) {
            return false;
        }
        i += length;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view line{reinterpret_cast<const char*>(data), size};
    if (!IsOneVisibleRow(brindal::listing::DisplayText(line))) {
        __builtin_trap();
    }
    return 0;
}

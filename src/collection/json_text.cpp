#include "collection/json_text.h"

#include <array>

namespace brindal::collection {
namespace {

constexpr char kHexDigits[] = "0123456789abcdef";

void AppendEscape(std::string& out, unsigned code) {
    out += "\\u00";
    out += kHexDigits[code >> 4];
    out += kHexDigits[code & 0x0F];
}

// The bytes that are escaped, or may begin a C1 control (0xC2), which is.
constexpr std::array<bool, 256> kNeedsALook = [] {
    std::array<bool, 256> table{};
    for (std::size_t byte = 0; byte < table.size(); ++byte) {
        table[byte] = byte < 0x20 || byte == '"' || byte == '\\' || byte == 0x7F || byte == 0xC2;
    }
    return table;
}();

}  // namespace

void AppendJsonString(std::string& out, std::string_view text) {
    out += '"';
    // The bytes that stand as they are go out in runs, between the ones that are escaped.
    std::size_t run = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (!kNeedsALook[byte]) {
            continue;
        }
        const bool c1 =
            byte == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) < 0xA0;
        if (byte == 0xC2 && !c1) {
            continue;
        }
        out.append(text, run, i - run);
        if (byte == '"' || byte == '\\') {
            out += '\\';
            out += static_cast<char>(byte);
        } else if (c1) {
            // U+0080 to U+009F: the C1 controls, two bytes in UTF-8.
            AppendEscape(out, static_cast<unsigned char>(text[++i]));
        } else {
            AppendEscape(out, byte);
        }
        run = i + 1;
    }
    out.append(text, run);
    out += '"';
}

void AppendHex(std::string& out, std::string_view bytes) {
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        out += kHexDigits[byte >> 4];
        out += kHexDigits[byte & 0x0F];
    }
}

}  // namespace brindal::collection

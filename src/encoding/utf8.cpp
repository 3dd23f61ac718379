/*
 * Converts between UTF-8 and code points. WellFormedSequence checks one sequence at a time;
 * DecodeUtf8 steps through a text by the lengths it returns and gives up at the first 0.
 * AppendUtf8 checks nothing, so its caller must keep out surrogates and values above 0x10FFFF.
 */
#include "encoding/utf8.h"

namespace brindal::encoding {

// `at` must lie inside `bytes`, as the lead byte is read before any length check. On a return of
// 0, `code` may hold a partial value.
std::size_t WellFormedSequence(std::string_view bytes, std::size_t at, char32_t& code) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
    const unsigned char lead = byte(at);
    std::size_t length = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (lead < 0x80) {
        code = lead;
        return 1;
    }
    // 0xC0 and 0xC1 are left out: they could only spell values below 0x80, which take one byte.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        code = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        code = lead & 0x0F;
        // After 0xE0, a second byte below 0xA0 would be an overlong form; after 0xED, one above
        // 0x9F would give a surrogate.
        low = lead == 0xE0 ? 0xA0 : 0x80;
        high = lead == 0xED ? 0x9F : 0xBF;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        code = lead & 0x07;
        // Likewise 0xF0 needs 0x90 or more to reach 0x10000, and 0xF4 at most 0x8F to stay within
        // 0x10FFFF.
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF;
    } else {
        return 0;
    }
    if (length > bytes.size() - at) {
        return 0;
    }
    for (std::size_t i = 1; i < length; ++i) {
        const unsigned char next = byte(at + i);
        // Only the second byte has the narrower range.
        if (next < (i == 1 ? low : 0x80) || next > (i == 1 ? high : 0xBF)) {
            return 0;
        }
        // Each further byte adds six bits: for E2 82 AC, `code` goes 0x02, 0x82, 0x20AC.
        code = (code << 6) | (next & 0x3F);
    }
    return length;
}

std::optional<std::u32string> DecodeUtf8(std::string_view text) {
    std::u32string decoded;
    decoded.reserve(text.size());
    for (std::size_t at = 0; at < text.size();) {
        char32_t code = 0;
        const std::size_t length = WellFormedSequence(text, at, code);
        if (length == 0) {
            return std::nullopt;
        }
        decoded += code;
        at += length;
    }
    return decoded;
}

void AppendUtf8(std::string& out, char32_t code) {
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (code >> 18));
        out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

}  // namespace brindal::encoding

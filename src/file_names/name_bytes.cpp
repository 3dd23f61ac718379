/*
 * Carries a file name's bytes through UTF-16 text and back without loss. Going in, well-formed
 * UTF-8 becomes ordinary characters and each other byte becomes a lone low surrogate; going out,
 * such surrogates turn back into single bytes. Both directions depend on the same kEscapeBase.
 */
#include "file_names/name_bytes.h"

#include "encoding/utf8.h"

namespace brindal::file_names {

namespace {

constexpr char16_t kEscapeBase = 0xDC00;
constexpr char32_t kReplacement = 0xFFFD;

bool IsHighSurrogate(char16_t unit) {
    return unit >= 0xD800 && unit <= 0xDBFF;
}

bool IsLowSurrogate(char16_t unit) {
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

void AppendUtf16(std::u16string& name, char32_t code) {
    if (code < 0x10000) {
        name += static_cast<char16_t>(code);
        return;
    }
    // U+1D11E leaves 0xD11E here: its upper bits give 0xD834 and its lower ten 0xDD1E.
    const char32_t above = code - 0x10000;
    name += static_cast<char16_t>(0xD800 + (above >> 10));
    name += static_cast<char16_t>(0xDC00 + (above & 0x3FF));
}

}  // namespace

std::u16string NameUnitsFromBytes(std::string_view bytes) {
    std::u16string name;
    name.reserve(bytes.size());
    for (std::size_t at = 0; at < bytes.size();) {
        char32_t code = 0;
        const std::size_t length = encoding::WellFormedSequence(bytes, at, code);
        if (length == 0) {
            // Byte 0xE9 becomes 0xDCE9. Only this one byte is consumed, so a valid sequence
            // starting right after it is still recognised.
            name += static_cast<char16_t>(kEscapeBase + static_cast<unsigned char>(bytes[at]));
            ++at;
            continue;
        }
        AppendUtf16(name, code);
        at += length;
    }
    return name;
}

std::string BytesFromNameUnits(std::u16string_view name) {
    std::string bytes;
    bytes.reserve(name.size());
    for (std::size_t at = 0; at < name.size(); ++at) {
        const char16_t unit = name[at];
        // Pairs must be tested before escapes: U+10080 is 0xD800 0xDC80, and its second half alone
        // would pass for the escaped byte 0x80.
        if (IsHighSurrogate(unit) && at + 1 < name.size() && IsLowSurrogate(name[at + 1])) {
            encoding::AppendUtf8(bytes, 0x10000 + ((static_cast<char32_t>(unit) - 0xD800) << 10) +
                                            (name[at + 1] - 0xDC00));
            // The loop's own step passes the high half; this one passes the low half.
            ++at;
        } else if (unit >= kEscapeBase + 0x80 && unit <= kEscapeBase + 0xFF) {
            bytes += static_cast<char>(unit - kEscapeBase);
        } else if (IsHighSurrogate(unit) || IsLowSurrogate(unit)) {
            // No name from the file system holds any other lone surrogate.
            encoding::AppendUtf8(bytes, kReplacement);
        } else {
            encoding::AppendUtf8(bytes, unit);
        }
    }
    return bytes;
}

}  // namespace brindal::file_names

#include "listing/display_text.h"

#include <algorithm>
#include <array>
#include <optional>

#include "encoding/utf8.h"

namespace brindal::listing {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

// Windows-1252 characters of the bytes 0x80-0x9F; 0 marks the five bytes it leaves undefined.
// Every other byte means the code point of its own value.
constexpr std::array<char32_t, 32> kWindows1252High = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 80-87
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,       // 88-8F
    0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90-97
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,  // 98-9F
};

char32_t Windows1252(unsigned char byte) {
    if (byte < 0x80 || byte >= 0xA0) {
        return byte;
    }
    const char32_t mapped = kWindows1252High[byte - 0x80];
    return mapped != 0 ? mapped : kReplacement;
}

constexpr char32_t kLineBreakMark = 0x21B5;  // downwards arrow with corner leftwards
constexpr char32_t kTabMark = 0x2192;        // rightwards arrow
constexpr char32_t kControlMark = 0x25E6;    // white bullet

bool IsLineBreak(char32_t c) {
    return c == '\n' || c == '\r' || c == 0x85 || c == 0x2028 || c == 0x2029;
}

// A character that shows as a mark of its own and keeps the text on one row. The marks are
// drawn by DejaVu Sans, the font a stock desktop falls back to for the list.
char32_t Visible(char32_t c) {
    if (IsLineBreak(c)) {
        return kLineBreakMark;
    }
    if (c == '\t') {
        return kTabMark;
    }
    if (c < 0x20 || (c >= 0x7F && c < 0xA0)) {
        return kControlMark;
    }
    return c;
}

bool IsPlainAscii(std::string_view text) {
    return std::all_of(text.begin(), text.end(),
                       [](char byte) { return static_cast<unsigned char>(byte) < 0x80; });
}

}  // namespace

bool ShowsAsStored(std::string_view text) {
    return std::all_of(text.begin(), text.end(),
                       [](char byte) { return byte >= 0x20 && byte < 0x7F; });
}

std::string DisplayText(std::string_view line) {
    if (ShowsAsStored(line)) {
        return std::string(line);
    }
    // Only a line that is not plain ASCII needs decoding: every other one is read byte by byte
    // as Windows-1252, with no copy of it made.
    const std::optional<std::u32string> decoded =
        IsPlainAscii(line) ? std::nullopt : encoding::DecodeUtf8(line);
    const std::size_t count = decoded ? decoded->size() : line.size();
    const auto character = [&](std::size_t i) {
        return decoded ? (*decoded)[i] : Windows1252(static_cast<unsigned char>(line[i]));
    };
    std::string shown;
    shown.reserve(line.size());
    for (std::size_t i = 0; i < count; ++i) {
        // A carriage return and line feed end one line of text: they show as one mark.
        if (character(i) == '\r' && i + 1 < count && character(i + 1) == '\n') {
            ++i;
        }
        encoding::AppendUtf8(shown, Visible(character(i)));
    }
    return shown;
}

std::string DecodedText(std::string_view text) {
    if (IsPlainAscii(text)) {
        return std::string(text);
    }
    if (encoding::DecodeUtf8(text)) {
        return std::string(text);
    }
    std::string decoded;
    decoded.reserve(text.size() * 2);
    for (const char byte : text) {
        encoding::AppendUtf8(decoded, Windows1252(static_cast<unsigned char>(byte)));
    }
    return decoded;
}

}  // namespace brindal::listing

#include "scanner/text_events.h"

#include <algorithm>
#include <array>
#include <string>
#include <string_view>

namespace brindal::scanner {
namespace {

// The last two digits of the instrument number, with a leading zero: 1 gives "01", 100 "00".
std::string TwoDigits(int number) {
    const auto last_two = static_cast<std::uint64_t>(number) % 100;
    return {static_cast<char>('0' + last_two / 10), static_cast<char>('0' + last_two % 10)};
}

constexpr std::size_t kLongestPrefix = std::string_view("Other info: ").size();

// What goes before the text, chosen from what came before it in the file; moves the instrument
// count or the title flag on as the choice requires, whether or not the line is then accepted.
std::string LinePrefix(ScanState& state) {
    if (state.InstrumentNo > static_cast<long long>(state.TrackCount)) {
        return {};
    }
    if (state.Numbering) {
        return TwoDigits(state.InstrumentNo++) + " ";
    }
    if (!state.TitleShown) {
        state.TitleShown = true;
        return "Title: ";
    }
    return "Other info: ";
}

}  // namespace

void DecodeText(ByteReader& reader, ScanState& state, listing::LineTable& lines) {
    std::uint8_t length = 0;
    if (!reader.ReadByte(length)) {
        return;
    }
    GrabByte(reader, length, state, lines);
}

void GrabByte(ByteReader& reader, std::uint8_t tot, ScanState& state, listing::LineTable& lines) {
    std::array<std::uint8_t, 255> bytes;
    const std::span text(bytes.data(), tot);
    if (!reader.ReadBytes(text)) {
        return;
    }
    const std::string prefix = LinePrefix(state);
    // Built on the stack: most texts are refused as repeats, and a line on the heap would cost
    // an allocation for each of them.
    std::array<char, kLongestPrefix + 255 + 2> line;
    std::copy(prefix.begin(), prefix.end(), line.begin());
    const auto textStart = line.begin() + static_cast<std::ptrdiff_t>(prefix.size());
    std::transform(text.begin(), text.end(), textStart, [](std::uint8_t A) {
        return A == '\0' || A == '\f' ? ' ' : static_cast<char>(A);
    });
    // The text's own trailing blank, and the one every text line adds.
    const auto textEnd = textStart + static_cast<std::ptrdiff_t>(text.size());
    textEnd[0] = ' ';
    textEnd[1] = ' ';
    lines.SetTrue({line.data(), prefix.size() + text.size() + 2});
}

}  // namespace brindal::scanner

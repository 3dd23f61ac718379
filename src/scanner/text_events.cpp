#include "scanner/text_events.h"

#include <algorithm>
#include <array>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace brindal::scanner {
namespace {

// The last two digits of the instrument number, with a leading zero: 1 gives "01", 100 "00".
std::string TwoDigits(int number) {
    const auto last_two = static_cast<std::uint64_t>(number) % 100;
    return {static_cast<char>('0' + last_two / 10), static_cast<char>('0' + last_two % 10)};
}

constexpr std::size_t kLongestPrefix = std::string_view("Other info: ").size();

// Texts up to this long are built on the stack: most texts are short and refused as repeats,
// and a line on the heap would cost an allocation for each of them.
constexpr std::size_t kShortText = 255;

// A long text is read into its line this much at a time, so that the line grows only with the
// bytes the file really holds.
constexpr std::size_t kLongTextPiece = std::size_t{1} << 20;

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

// Makes the line around a text that was read whole and offers it. `room` holds kLongestPrefix
// bytes, then the text's bytes, then two more.
void OfferLine(std::span<char> room, ScanState& state, listing::LineTable& lines) {
    const auto text = room.subspan(kLongestPrefix, room.size() - kLongestPrefix - 2);
    std::transform(text.begin(), text.end(), text.begin(),
                   [](char A) { return A == '\0' || A == '\f' ? ' ' : A; });
    // The text's own trailing blank, and the one every text line adds.
    room[room.size() - 2] = ' ';
    room[room.size() - 1] = ' ';
    const std::string prefix = LinePrefix(state);
    const auto line = room.subspan(kLongestPrefix - prefix.size());
    std::copy(prefix.begin(), prefix.end(), line.begin());
    lines.SetTrue({line.data(), line.size()});
}

bool ReadInto(ByteReader& reader, std::span<char> bytes) {
    return reader.ReadBytes({reinterpret_cast<std::uint8_t*>(bytes.data()), bytes.size()});
}

}  // namespace

void DecodeText(ByteReader& reader, ScanState& state, listing::LineTable& lines) {
    // Seven bits a byte, the most significant first; a byte below 0x80 ends the length, and so
    // does the fourth byte whatever it is.
    std::uint32_t length = 0;
    for (int taken = 1;; ++taken) {
        std::uint8_t byte = 0;
        if (!reader.ReadByte(byte)) {
            return;
        }
        length = (length << 7) | (byte & 0x7Fu);
        if (byte < 0x80 || taken == 4) {
            break;
        }
    }
    GrabByte(reader, length, state, lines);
}

void GrabByte(ByteReader& reader, std::uint32_t tot, ScanState& state, listing::LineTable& lines) {
    if (tot <= kShortText) {
        std::array<char, kLongestPrefix + kShortText + 2> room;
        const std::span line(room.data(), kLongestPrefix + tot + 2);
        if (ReadInto(reader, line.subspan(kLongestPrefix, tot))) {
            OfferLine(line, state, lines);
        }
        return;
    }
    // A line longer than the listing's whole text bound can be neither listed nor a repeat of a
    // listed line, whatever its bytes: the first bound's worth of them stands for them all.
    const std::size_t held = std::min<std::size_t>(tot, lines.Bounds().textBytes);
    const std::size_t size = kLongestPrefix + held + 2;
    std::vector<char> room(kLongestPrefix);
    while (room.size() < kLongestPrefix + held) {
        const std::size_t at = room.size();
        const std::size_t next = at + std::min(kLongTextPiece, kLongestPrefix + held - at);
        if (next > room.capacity()) {
            // Doubled as usual, but never past the whole line.
            room.reserve(std::min(size, std::max(next, 2 * room.capacity())));
        }
        room.resize(next);
        if (!ReadInto(reader, std::span(room).subspan(at))) {
            return;
        }
    }
    if (!reader.SkipBytes(tot - held)) {
        return;
    }
    room.resize(size, ' ');
    OfferLine(room, state, lines);
}

}  // namespace brindal::scanner

#include "scanner/text_events.h"

#include "scanner/number_text.h"

namespace brindal::scanner {
namespace {

// The last two digits of the instrument number, with a leading zero: 1 gives "01", 100 "00".
std::string TwoDigits(int number) {
    const std::string digits = "0" + Digits(static_cast<std::uint64_t>(number));
    return digits.substr(digits.size() - 2);
}

}  // namespace

void DecodeText(ByteReader& reader, ScanState& state, listing::LineTable& lines) {
    std::uint8_t length = 0;
    if (!reader.ReadByte(length)) {
        return;
    }
    GrabByte(reader, length, state, lines);
}

void GrabByte(ByteReader& reader, unsigned tot, ScanState& state, listing::LineTable& lines) {
    std::string bytes(tot, ' ');
    for (auto& c : bytes) {
        std::uint8_t A = 0;
        if (!reader.ReadByte(A)) {
            return;
        }
        c = static_cast<char>(A);
    }
    lines.SetTrue(ChooseTextLine(TextOfBytes(bytes), state));
}

std::string TextOfBytes(std::string_view bytes) {
    std::string text(bytes);
    for (auto& c : text) {
        if (c == '\0' || c == '\f') {
            c = ' ';
        }
    }
    text += ' ';
    return text;
}

std::string ChooseTextLine(std::string_view text, ScanState& state) {
    if (state.InstrumentNo > static_cast<long long>(state.TrackCount)) {
        return std::string(text) + " ";
    }
    if (state.Numbering) {
        std::string line = TwoDigits(state.InstrumentNo) + " " + std::string(text) + " ";
        ++state.InstrumentNo;
        return line;
    }
    if (!state.TitleShown) {
        state.TitleShown = true;
        return "Title: " + std::string(text) + " ";
    }
    return "Other info: " + std::string(text) + " ";
}

}  // namespace brindal::scanner

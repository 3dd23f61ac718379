#include "scanner/event_lines.h"

#include <algorithm>
#include <array>
#include <string>
#include <string_view>

#include "scanner/number_events.h"

namespace brindal::scanner {
namespace {

// The last two digits of the instrument number, with a leading zero: 1 gives "01", 100 "00".
std::array<char, 3> TwoDigits(int number) {
    const auto last_two = static_cast<std::uint64_t>(number) % 100;
    return {static_cast<char>('0' + last_two / 10), static_cast<char>('0' + last_two % 10), ' '};
}

std::string_view Prefix(const MetaEvent& event, const std::array<char, 3>& number) {
    switch (event.kind) {
        case EventKind::Title:
            return "Title: ";
        case EventKind::OtherText:
            return "Other info: ";
        case EventKind::Instrument:
            return {number.data(), number.size()};
        default:
            return {};
    }
}

constexpr std::size_t kLongestPrefix = std::string_view("Other info: ").size();

// Lines up to this long are built on the stack: most texts are short and refused as repeats,
// and a line on the heap would cost an allocation for each of them.
constexpr std::size_t kShortLine = kLongestPrefix + 255 + 2;

// The prefix, the text with NUL and form feed as blanks, and the two blanks every text line
// ends in (the text's own trailing blank, and the one after it), written from `line` on.
void WriteTextLine(std::string_view prefix, std::string_view text, char* line) {
    line = std::copy(prefix.begin(), prefix.end(), line);
    line = std::transform(text.begin(), text.end(), line,
                          [](char A) { return A == '\0' || A == '\f' ? ' ' : A; });
    line[0] = ' ';
    line[1] = ' ';
}

}  // namespace

bool EventLines::OfferText(const MetaEvent& event) {
    const auto number = TwoDigits(event.instrument);
    const std::string_view prefix = Prefix(event, number);
    const std::size_t size = prefix.size() + event.text.size() + 2;
    if (size <= kShortLine) {
        std::array<char, kShortLine> line;
        WriteTextLine(prefix, event.text, line.data());
        return lines_.SetTrue({line.data(), size});
    }
    std::string line(size, ' ');
    WriteTextLine(prefix, event.text, line.data());
    return lines_.SetTrue(line);
}

void EventLines::Offer(const MetaEvent& event) {
    bool listed = false;
    switch (event.kind) {
        case EventKind::Tempo: {
            // Both lines are offered whichever is refused.
            const bool tempo = lines_.SetTrue(TempoLine(event.tempo));
            const bool instruments = lines_.SetTrue(InstrumentsLine(event.trackCount));
            listed = tempo || instruments;
            break;
        }
        case EventKind::TimeSignature:
            listed = lines_.SetTrue(TimeSignatureLine(event.numerator, event.denominatorPower));
            break;
        case EventKind::KeySignature:
            listed = lines_.SetTrue(
                KeySignatureLine(static_cast<std::uint8_t>(event.sharps), event.mode));
            break;
        default:
            listed = OfferText(event);
            break;
    }
    if (listed && observer_ != nullptr) {
        observer_->Listed(event);
    }
}

}  // namespace brindal::scanner

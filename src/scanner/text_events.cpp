#include "scanner/text_events.h"

#include <algorithm>
#include <array>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "scanner/meta_event.h"

namespace brindal::scanner {
namespace {

// Texts up to this long are read on the stack: most texts are short and refused as repeats,
// and reading them on the heap would cost an allocation for each of them.
constexpr std::size_t kShortText = 255;

// A long text is read this much at a time, so that its room grows only with the bytes the file
// really holds.
constexpr std::size_t kLongTextPiece = std::size_t{1} << 20;

// The kind of a text, chosen from what came before it in the file; moves the instrument count or
// the title flag on as the choice requires, whether or not its line is then accepted.
EventKind TextKind(ScanState& state, int& instrument) {
    if (state.InstrumentNo > static_cast<long long>(state.TrackCount)) {
        return EventKind::Text;
    }
    if (state.Numbering) {
        instrument = state.InstrumentNo++;
        return EventKind::Instrument;
    }
    if (!state.TitleShown) {
        state.TitleShown = true;
        return EventKind::Title;
    }
    return EventKind::OtherText;
}

// Hands on a text that was read whole.
void OfferText(std::uint8_t type, std::string_view text, ScanState& state, EventLines& lines) {
    MetaEvent event;
    event.type = type;
    event.text = text;
    event.kind = TextKind(state, event.instrument);
    lines.Offer(event);
}

bool ReadInto(ByteReader& reader, std::span<char> bytes) {
    return reader.ReadBytes({reinterpret_cast<std::uint8_t*>(bytes.data()), bytes.size()});
}

}  // namespace

void DecodeText(ByteReader& reader, std::uint8_t type, ScanState& state, EventLines& lines) {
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
    GrabByte(reader, type, length, state, lines);
}

void GrabByte(ByteReader& reader, std::uint8_t type, std::uint32_t tot, ScanState& state,
              EventLines& lines) {
    if (tot <= kShortText) {
        std::array<char, kShortText> room;
        const std::span text(room.data(), tot);
        if (ReadInto(reader, text)) {
            OfferText(type, {text.data(), text.size()}, state, lines);
        }
        return;
    }
    // A line longer than the listing's whole text bound can be neither listed nor a repeat of a
    // listed line, whatever its bytes: the first bound's worth of them stands for them all.
    const std::size_t held = std::min<std::size_t>(tot, lines.Bounds().textBytes);
    std::vector<char> room;
    while (room.size() < held) {
        const std::size_t at = room.size();
        const std::size_t next = at + std::min(kLongTextPiece, held - at);
        if (next > room.capacity()) {
            // Doubled as usual, but never past the whole text.
            room.reserve(std::min(held, std::max(next, 2 * room.capacity())));
        }
        room.resize(next);
        if (!ReadInto(reader, std::span(room).subspan(at))) {
            return;
        }
    }
    if (!reader.SkipBytes(tot - held)) {
        return;
    }
    OfferText(type, {room.data(), room.size()}, state, lines);
}

}  // namespace brindal::scanner

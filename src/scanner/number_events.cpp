/*
 * Reads the meta events whose data are numbers and, separately, words such numbers as listing
 * lines. A decoder starts just past the type byte and takes length and data in one fixed-size
 * read; if that fails, it returns before offering an event or touching ScanState. Decoders build
 * no text: they pass raw values to EventLines::Offer.
 */
#include "scanner/number_events.h"

#include <array>
#include <limits>

#include "scanner/key_table.h"
#include "scanner/number_text.h"

namespace brindal::scanner {

std::string TempoLine(std::uint32_t tempo) {
    return "Set tempo " + NumberText(tempo);
}

// Widened to signed before the subtraction, so a count of 0 gives "Instruments:-1 " instead of
// wrapping.
std::string InstrumentsLine(unsigned TrackCount) {
    return "Instruments:" + NumberText(static_cast<long long>(TrackCount) - 1) + " ";
}

std::string TimeSignatureLine(std::uint8_t nn, std::uint8_t dd) {
    // Shifting a 64-bit value by 64 or more is undefined, so dd 63 is the last one computed; dd 64
    // gives "2^64".
    const std::string denominator = dd < std::numeric_limits<std::uint64_t>::digits
                                        ? Digits(std::uint64_t{1} << dd)
                                        : "2^" + Digits(dd);
    return "Time Signature:  " + Digits(nn) + "/" + denominator + " ";
}

std::string KeySignatureLine(std::uint8_t sf, std::uint8_t mi) {
    // The byte is a signed count: negative for flats, positive for sharps.
    const int signature = sf < 128 ? sf : sf - 256;
    return "Key Signature: " + KeyOfTune(SignatureText(signature), mi) + " ";
}

void DecodeTempo(ByteReader& reader, ScanState& state, EventLines& lines) {
    std::array<std::uint8_t, 4> bytes{};  // length, then three bytes of tempo
    if (!reader.ReadBytes(bytes)) {
        return;
    }
    MetaEvent event;
    event.kind = EventKind::Tempo;
    event.type = 0x51;
    // Most significant byte first: 07 A1 20 gives 500000.
    event.tempo =
        (std::uint32_t{bytes[1]} << 16) | (std::uint32_t{bytes[2]} << 8) | std::uint32_t{bytes[3]};
    event.trackCount = state.TrackCount;
    lines.Offer(event);
    // Every complete tempo restarts the numbering at 1, whatever became of its line; TextKind
    // reads both fields for the texts that follow.
    state.Numbering = true;
    state.InstrumentNo = 1;
}

void DecodeTimeSignature(ByteReader& reader, EventLines& lines) {
    // cc and bb go unused but must be consumed, or an 0xFF in them would be scanned as a marker.
    std::array<std::uint8_t, 5> bytes{};  // length, nn, dd, cc, bb
    if (!reader.ReadBytes(bytes)) {
        return;
    }
    MetaEvent event;
    event.kind = EventKind::TimeSignature;
    event.type = 0x58;
    event.numerator = bytes[1];
    event.denominatorPower = bytes[2];
    lines.Offer(event);
}

void DecodeKeySignature(ByteReader& reader, EventLines& lines) {
    std::array<std::uint8_t, 3> bytes{};  // length, sf, mi
    if (!reader.ReadBytes(bytes)) {
        return;
    }
    MetaEvent event;
    event.kind = EventKind::KeySignature;
    event.type = 0x59;
    // The byte is a signed count: negative for flats, positive for sharps.
    event.sharps = static_cast<std::int8_t>(bytes[1] < 128 ? bytes[1] : bytes[1] - 256);
    event.mode = bytes[2];
    lines.Offer(event);
}

}  // namespace brindal::scanner

#include "scanner/examine.h"

#include <variant>

#include "scanner/byte_reader.h"
#include "scanner/file_source.h"
#include "scanner/header.h"
#include "scanner/number_events.h"
#include "scanner/text_events.h"

namespace brindal::scanner {
namespace {

constexpr std::string_view kReadFailure = "The file could not be read to its end.";

ScanReport Unreadable(std::string reason) {
    return {ScanVerdict::Unreadable, std::move(reason)};
}

// Every 0xFF after the header is a marker, wherever it stands; the byte after it is the type,
// taken even when no decoder knows it, so the scan goes on right after that type byte.
void ScanMarkers(ByteReader& reader, ScanState& state, listing::LineTable& lines) {
    std::uint8_t type = 0;
    while (reader.SkipPastMarker() && reader.ReadByte(type)) {
        switch (type) {
            case 0x01:
            case 0x02:
            case 0x03:
            case 0x04:
            case 0x05:
            case 0x06:
            case 0x07:
                DecodeText(reader, state, lines);
                break;
            case 0x51:
                DecodeTempo(reader, state, lines);
                break;
            case 0x58:
                DecodeTimeSignature(reader, lines);
                break;
            case 0x59:
                DecodeKeySignature(reader, lines);
                break;
            default:
                break;
        }
    }
}

}  // namespace

ScanReport ExamineBytes(ByteSource& source, ScanState& state, listing::LineTable& lines) {
    lines.StartListing();
    state = ScanState{};
    ByteReader reader(source);

    const auto header = ReadHeader(reader);
    if (!header) {
        if (reader.Failed()) {
            return Unreadable(std::string(kReadFailure));
        }
        return {ScanVerdict::HeaderRefused, {}};
    }
    state.FileFormat = header->Format[1];
    state.TrackCount = 256u * header->Tracks[0] + header->Tracks[1];
    lines.SetTrue(FormatLine(state.FileFormat));
    lines.SetTrue(TracksLine(state.TrackCount));

    ScanMarkers(reader, state, lines);
    if (reader.Failed()) {
        return Unreadable(std::string(kReadFailure));
    }
    return {};
}

ScanReport ExamineMidifile(const std::filesystem::path& file, ScanState& state,
                           listing::LineTable& lines) {
    auto opened = FileSource::Open(file);
    if (auto* reason = std::get_if<std::string>(&opened)) {
        lines.StartListing();
        state = ScanState{};
        return Unreadable(std::move(*reason));
    }
    return ExamineBytes(*std::get<0>(opened), state, lines);
}

}  // namespace brindal::scanner

#include "scanner/examine.h"

#include <new>
#include <variant>

#include "scanner/byte_reader.h"
#include "scanner/file_source.h"
#include "scanner/header.h"
#include "scanner/number_events.h"
#include "scanner/text_events.h"

namespace brindal::scanner {
namespace {

constexpr std::string_view kReadFailure = "The file could not be read to its end.";
constexpr std::string_view kNoMemory = "There is not enough memory to scan the file.";

ScanReport Unreadable(std::string reason) {
    return {ScanVerdict::Unreadable, std::move(reason)};
}

// Every 0xFF after the header is a marker, wherever it stands; the byte after it is the type,
// taken even when no decoder knows it, so the scan goes on right after that type byte. Once the
// listing is full nothing more is read.
void ScanMarkers(ByteReader& reader, ScanState& state, listing::LineTable& lines) {
    std::uint8_t type = 0;
    while (!lines.Full() && reader.SkipPastMarker() && reader.ReadByte(type)) {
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

ScanReport ExamineBytes(ByteSource& source, ScanState& state, listing::LineTable& lines,
                        const ReadProgress& progress) {
    lines.StartListing();
    state = ScanState{};
    bool headerAccepted = false;
    try {
        ByteReader reader(source, progress);
        const auto header = ReadHeader(reader);
        if (!header) {
            if (reader.Failed()) {
                return Unreadable(std::string(kReadFailure));
            }
            return {ScanVerdict::HeaderRefused, {}};
        }
        headerAccepted = true;
        state.FileFormat = header->Format[1];
        state.TrackCount = 256u * header->Tracks[0] + header->Tracks[1];
        lines.SetTrue(FormatLine(state.FileFormat));
        lines.SetTrue(TracksLine(state.TrackCount));

        ScanMarkers(reader, state, lines);
        if (reader.Failed()) {
            return Unreadable(std::string(kReadFailure));
        }
    } catch (const std::bad_alloc&) {
        // The table keeps every line it accepted before the failed one.
        if (!headerAccepted) {
            return Unreadable(std::string(kNoMemory));
        }
        return {ScanVerdict::Accepted, {}, ListingEnd::OutOfMemory};
    }
    if (lines.Full()) {
        return {ScanVerdict::Accepted, {}, ListingEnd::AtBound};
    }
    return {};
}

ScanReport ExamineMidifile(const std::filesystem::path& file, ScanState& state,
                           listing::LineTable& lines, const ReadProgress& progress) {
    std::variant<std::unique_ptr<FileSource>, std::string> opened;
    try {
        opened = FileSource::Open(file);
    } catch (const std::bad_alloc&) {
        opened = std::string(kNoMemory);
    }
    if (auto* reason = std::get_if<std::string>(&opened)) {
        lines.StartListing();
        state = ScanState{};
        return Unreadable(std::move(*reason));
    }
    return ExamineBytes(*std::get<0>(opened), state, lines, progress);
}

}  // namespace brindal::scanner

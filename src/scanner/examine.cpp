#include "scanner/examine.h"

#include <algorithm>
#include <array>
#include <new>
#include <string_view>
#include <utility>
#include <variant>

#include "scanner/byte_reader.h"
#include "scanner/file_source.h"
#include "scanner/header.h"
#include "scanner/number_events.h"
#include "scanner/number_text.h"
#include "scanner/text_events.h"

namespace brindal::scanner {
namespace {

constexpr std::string_view kReadFailure = "The file could not be read to its end.";
constexpr std::string_view kNoMemory = "There is not enough memory to scan the file.";

ScanReport Unreadable(std::string reason) {
    return {ScanVerdict::Unreadable, std::move(reason)};
}

using Decoder = void (*)(ByteReader&, std::uint8_t type, ScanState&, EventLines&);

// The decoders by the text of the type they read, as Int2Hex writes a type byte. Every other
// type, "20" (channel prefix) and "2F" (end of track) among them, has none.
constexpr std::pair<std::string_view, Decoder> kDecoders[] = {
    {"01", DecodeText},
    {"02", DecodeText},
    {"03", DecodeText},
    {"04", DecodeText},
    {"05", DecodeText},
    {"06", DecodeText},
    {"07", DecodeText},
    {"51", [](ByteReader& reader, std::uint8_t, ScanState& state,
              EventLines& lines) { DecodeTempo(reader, state, lines); }},
    {"58", [](ByteReader& reader, std::uint8_t, ScanState&,
              EventLines& lines) { DecodeTimeSignature(reader, lines); }},
    {"59", [](ByteReader& reader, std::uint8_t, ScanState&,
              EventLines& lines) { DecodeKeySignature(reader, lines); }},
};

Decoder DecoderFor(std::string_view type) {
    for (const auto& [text, decoder] : kDecoders) {
        if (text == type) {
            return decoder;
        }
    }
    return nullptr;
}

// The decoder of each type byte, looked up once by its text so that a marker costs one index.
const std::array<Decoder, 256>& DecodersByType() {
    static const std::array<Decoder, 256> decoders = [] {
        std::array<Decoder, 256> table{};
        for (std::size_t type = 0; type < table.size(); ++type) {
            table[type] = DecoderFor(Int2Hex(static_cast<std::uint8_t>(type)));
        }
        return table;
    }();
    return decoders;
}

// Every 0xFF after the header is a marker, wherever it stands; the byte after it is the type,
// taken even when no decoder knows it, so the scan goes on right after that type byte. Once the
// listing is full nothing more is read.
void ScanMarkers(ByteReader& reader, ScanState& state, EventLines& lines) {
    const auto& decoders = DecodersByType();
    std::uint8_t type = 0;
    while (!lines.Full() && reader.SkipPastMarker() && reader.ReadByte(type)) {
        if (const Decoder decode = decoders[type]) {
            decode(reader, type, state, lines);
        }
    }
}

// Hands out the first `most` bytes of a source, and then tells whether it held more.
class BoundedSource final : public ByteSource {
  public:
    BoundedSource(ByteSource& source, std::uint64_t most) : source_(source), left_(most) {}

    std::optional<std::size_t> Fill(std::span<std::uint8_t> buffer) override {
        if (left_ == 0) {
            if (!probed_) {
                probed_ = true;
                std::uint8_t probe = 0;
                const auto more = source_.Fill({&probe, 1});
                cut_ = more && *more > 0;
            }
            return 0;
        }
        const auto count = source_.Fill(
            buffer.first(static_cast<std::size_t>(std::min<std::uint64_t>(buffer.size(), left_))));
        if (count) {
            left_ -= *count;
        }
        return count;
    }

    // Whether the scan stopped at the bound with bytes still to come.
    bool Cut() const { return cut_; }

  private:
    ByteSource& source_;
    std::uint64_t left_;
    bool probed_ = false;
    bool cut_ = false;
};

// The scan over what `reader` hands out, the reader made inside so that running out of memory
// for its buffer is reported as any other; `cut` tells, once the reader has ended, whether the
// file held bytes past the bound.
template <typename MakeReader, typename Cut>
ScanReport Examine(MakeReader make_reader, Cut cut, ScanState& state, listing::LineTable& lines,
                   EventObserver* observer) {
    lines.StartListing();
    state = ScanState{};
    bool headerAccepted = false;
    try {
        ByteReader reader = make_reader();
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

        EventLines events(lines, observer);
        ScanMarkers(reader, state, events);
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
    if (cut()) {
        return {ScanVerdict::Accepted, {}, ListingEnd::AtByteBound};
    }
    return {};
}

}  // namespace

ScanReport ExamineBytes(ByteSource& whole, ScanState& state, listing::LineTable& lines,
                        const ReadProgress& progress, std::uint64_t mostBytes,
                        EventObserver* observer) {
    BoundedSource source(whole, mostBytes);
    return Examine([&] { return ByteReader(source, progress); }, [&] { return source.Cut(); },
                   state, lines, observer);
}

ScanReport ExamineInPlace(std::span<const std::uint8_t> bytes, ScanState& state,
                          listing::LineTable& lines, std::uint64_t mostBytes,
                          EventObserver* observer) {
    const bool longer = bytes.size() > mostBytes;
    const auto scanned = bytes.first(static_cast<std::size_t>(longer ? mostBytes : bytes.size()));
    return Examine([scanned] { return ByteReader(scanned); }, [longer] { return longer; }, state,
                   lines, observer);
}

ScanReport ExamineMidifile(const std::filesystem::path& file, ScanState& state,
                           listing::LineTable& lines, const ReadProgress& progress,
                           std::uint64_t mostBytes, EventObserver* observer) {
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
    return ExamineBytes(*std::get<0>(opened), state, lines, progress, mostBytes, observer);
}

ScanReport CheckMidifile(const std::filesystem::path& file) {
    try {
        auto opened = FileSource::Open(file);
        if (auto* reason = std::get_if<std::string>(&opened)) {
            return Unreadable(std::move(*reason));
        }
        ByteReader reader(*std::get<0>(opened), {});
        if (ReadHeader(reader)) {
            return {};
        }
        if (reader.Failed()) {
            return Unreadable(std::string(kReadFailure));
        }
        return {ScanVerdict::HeaderRefused, {}};
    } catch (const std::bad_alloc&) {
        return Unreadable(std::string(kNoMemory));
    }
}

}  // namespace brindal::scanner

/*
 * Reads the header's fields in file order and words the two lines that are drawn from them.
 */
#include "scanner/header.h"

#include <string_view>

#include "scanner/number_text.h"

namespace brindal::scanner {
namespace {

constexpr std::array<std::uint8_t, 4> kHeaderId = {'M', 'T', 'h', 'd'};
constexpr std::string_view kFormatLabels = "[Midi 0][Midi 1][Midi 2]";
constexpr std::size_t kLabelWidth = 8;

}  // namespace

std::optional<HeaderRecord> ReadHeader(ByteReader& reader) {
    HeaderRecord header{};
    // The chain stops at the first failure, so a wrong id leaves the ten bytes after it unread.
    if (!reader.ReadBytes(header.Id) || header.Id != kHeaderId || !reader.ReadBytes(header.Size) ||
        !reader.ReadBytes(header.Format) || !reader.ReadBytes(header.Tracks) ||
        !reader.ReadBytes(header.Division)) {
        return std::nullopt;
    }
    return header;
}

std::string FormatLine(int FileFormat) {
    // Format 1 starts at 8 and gives "[Midi 1]"; format 3 starts at 24, the end of the labels, and
    // gets none.
    const auto start = static_cast<std::size_t>(FileFormat) * kLabelWidth;
    const std::string_view label =
        start < kFormatLabels.size() ? kFormatLabels.substr(start, kLabelWidth) : "";
    return "File Format =" + NumberText(FileFormat) + "  " + std::string(label) + " ";
}

std::string TracksLine(unsigned TrackCount) {
    // Widened to a signed type before subtracting, so a count of 0 gives "-1" and does not wrap.
    return "Total Tracks = " + NumberText(static_cast<long long>(TrackCount) - 1) + " ";
}

}  // namespace brindal::scanner

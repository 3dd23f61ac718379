/*
 * Words the sentences for a listing that stops early and for a refused header. The reason the scan
 * ended picks the sentence, and the line table supplies the count and the text bound put into it;
 * a whole listing gives an empty string.
 */
#include "collection/cut_text.h"

#include <cstdint>

namespace brindal::collection {
namespace {

// A bound in bytes as the window's boxes give it: whole gibibytes or mebibytes where it is one.
std::string SizeText(std::uint64_t bytes) {
    constexpr std::uint64_t kMiB = std::uint64_t{1} << 20;
    constexpr std::uint64_t kGiB = std::uint64_t{1} << 30;
    // 1.5 GiB is no whole number of GiB and reads "1536 MiB"; one byte more than 1 MiB reads
    // "1048577 bytes".
    if (bytes >= kGiB && bytes % kGiB == 0) {
        return std::to_string(bytes / kGiB) + " GiB";
    }
    if (bytes >= kMiB && bytes % kMiB == 0) {
        return std::to_string(bytes / kMiB) + " MiB";
    }
    return std::to_string(bytes) + " bytes";
}

}  // namespace

std::string CutListingText(scanner::ListingEnd end, const listing::LineTable& lines) {
    const std::string count = std::to_string(lines.LineCount());
    switch (end) {
        case scanner::ListingEnd::Whole:
            return {};
        case scanner::ListingEnd::AtBound:
            // This end covers two bounds, bytes of text and number of lines; the table tells
            // whether it was the text.
            if (lines.TextFull()) {
                return "The list stops here: its lines hold " + SizeText(lines.Bounds().textBytes) +
                       " of text, as much as one listing may. It holds " + count +
                       " lines. The rest of the file was not scanned.";
            }
            return "The list stops here: it holds " + count +
                   " lines, as many as one listing may. The rest of the file was not scanned.";
        case scanner::ListingEnd::AtByteBound:
            return "The list stops here: one scan reads the first " +
                   SizeText(scanner::kMostBytesScanned) +
                   " of a file, and this file is larger. The list holds " + count + " lines.";
        case scanner::ListingEnd::OutOfMemory:
            break;
    }
    return "There was not enough memory to list the whole file. The list stops here: it holds " +
           count + " lines.";
}

std::string NotMidiText() {
    std::string text(scanner::kBadHeaderMessage);
    // Only the first line break is replaced. The message must hold one: otherwise find gives npos
    // and replace throws std::out_of_range.
    const auto end = text.find("\r\n");
    return text.replace(end, 2, ": ");
}

}  // namespace brindal::collection

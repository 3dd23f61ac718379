/*
 * Turns the outcome of a scan into sentences for the user. The texts for unread files and cut
 * listings are assembled from two helpers, one spelling byte bounds, the other reducing "\r\n" to
 * "\n". No state is kept between calls.
 */
#include "report/report_text.h"

namespace brindal::report {

std::string UnscannedFileText(const scanner::ScanReport& report, std::string_view fileName) {
    if (report.verdict == scanner::ScanVerdict::HeaderRefused) {
        return MessageText(scanner::kBadHeaderMessage);
    }
    return "Could not read the file \"" + std::string(fileName) + "\".\n" +
           MessageText(report.reason);
}

std::string CutListingText(scanner::ListingEnd end, const listing::LineTable& lines,
                           std::size_t listed) {
    const std::string count = std::to_string(listed);
    switch (end) {
        case scanner::ListingEnd::AtBound:
            // Two bounds share this end: TextFull() tells a table out of text room from one out of
            // lines.
            return lines.TextFull()
                       ? "The list stops here: its lines hold " +
                             SizeText(lines.Bounds().textBytes) +
                             " of text, as much as one listing may. It holds " + count +
                             " lines. The rest of the file was not scanned."
                       : "The list stops here: it holds " + count +
                             " lines, as many as one listing may. The rest of the file was "
                             "not scanned.";
        case scanner::ListingEnd::AtByteBound:
            return "The list stops here: one scan reads the first " +
                   SizeText(scanner::kMostBytesScanned) +
                   " of a file, and this file is larger. The list holds " + count + " lines.";
        // Every end not named above gets the memory sentence, a newly added one too.
        default:
            return "There was not enough memory to list the whole file. The list stops here: it "
                   "holds " +
                   count + " lines.";
    }
}

std::string SizeText(std::uint64_t bytes) {
    constexpr std::uint64_t kMiB = std::uint64_t{1} << 20;
    constexpr std::uint64_t kGiB = std::uint64_t{1} << 30;
    // Only exact multiples get a larger unit, so nothing is rounded: 1610612736 is no whole GiB
    // and gives "1536 MiB". The lower limit keeps 0, a multiple of everything, at "0 bytes".
    if (bytes >= kGiB && bytes % kGiB == 0) {
        return std::to_string(bytes / kGiB) + " GiB";
    }
    if (bytes >= kMiB && bytes % kMiB == 0) {
        return std::to_string(bytes / kMiB) + " MiB";
    }
    return std::to_string(bytes) + " bytes";
}

std::string MessageText(std::string_view text) {
    std::string shown;
    shown.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Only a '\r' directly before '\n' is dropped; a lone or final one stays.
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
            continue;
        }
        shown += text[i];
    }
    return shown;
}

std::string NotMidiLine() {
    std::string text = MessageText(scanner::kBadHeaderMessage);
    // The search resumes at the inserted ": ", which holds no line break, so the loop ends.
    for (auto at = text.find('\n'); at != std::string::npos; at = text.find('\n', at)) {
        text.replace(at, 1, ": ");
    }
    return text;
}

}  // namespace brindal::report

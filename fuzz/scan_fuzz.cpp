// Feeds arbitrary bytes to the scan, as if they were the chosen file.
#include <cstddef>
#include <cstdint>
#include <span>

#include "listing/line_table.h"
#include "scanner/examine.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    brindal::scanner::SpanSource source{std::span<const std::uint8_t>{data, size}};
    brindal::scanner::ScanState state;
    brindal::listing::LineTable lines;
    const auto report = brindal::scanner::ExamineBytes(source, state, lines);
    // A refused header lists nothing; an accepted one always lists the two header lines first.
    if (report.verdict == brindal::scanner::ScanVerdict::HeaderRefused && lines.LineCount() != 0) {
        __builtin_trap();
    }
    if (report.verdict == brindal::scanner::ScanVerdict::Accepted && lines.LineCount() < 2) {
        __builtin_trap();
    }
    // With small bounds the listing is the whole listing's beginning, and it is reported cut
    // exactly when the whole listing holds more.
    brindal::scanner::SpanSource again{std::span<const std::uint8_t>{data, size}};
    brindal::listing::LineTable few({6, 160});
    const auto cut = brindal::scanner::ExamineBytes(again, state, few);
    if (cut.verdict != report.verdict || few.LineCount() > lines.LineCount()) {
        __builtin_trap();
    }
    for (std::size_t i = 0; i < few.LineCount(); ++i) {
        if (few.Line(i) != lines.Line(i)) {
            __builtin_trap();
        }
    }
    const bool shorter = few.LineCount() < lines.LineCount();
    if ((cut.end == brindal::scanner::ListingEnd::AtBound) != shorter) {
        __builtin_trap();
    }
    return 0;
}

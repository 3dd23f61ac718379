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
    return 0;
}

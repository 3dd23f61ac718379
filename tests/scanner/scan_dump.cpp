// Prints the lines a scan of one file accepts, one per output line, so that listings can be
// compared as text: escaped as brindal-list --raw escapes them (collection/record_format.h),
// printable ASCII for itself, a backslash doubled and every other byte as \xHH. Exit status:
// 0 listed, 1 header refused (nothing printed), 2 the file could not be scanned (the reason goes to
// stderr). The output is the same bytes on every system: lines end in a bare \n on Windows too.
#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

#include <filesystem>
#include <iostream>
#include <string>

#include "collection/record_format.h"
#include "listing/line_table.h"
#include "scanner/examine.h"

// The file's name as the system gave it: bytes on Linux, wide characters on Windows, so that
// any name reaches the file.
#ifdef _WIN32
int wmain(int argc, wchar_t** argv) {
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
#else
int main(int argc, char** argv) {
#endif
    if (argc != 2) {
        std::cerr << "usage: scan_dump FILE\n";
        return 2;
    }
    const std::filesystem::path file(argv[1]);
    brindal::scanner::ScanState state;
    brindal::listing::LineTable lines;
    const auto report = brindal::scanner::ExamineMidifile(file, state, lines);
    switch (report.verdict) {
        case brindal::scanner::ScanVerdict::HeaderRefused:
            return 1;
        case brindal::scanner::ScanVerdict::Unreadable: {
            const auto name = file.u8string();
            std::cerr << std::string(name.begin(), name.end()) << ": " << report.reason << "\n";
            return 2;
        }
        case brindal::scanner::ScanVerdict::Accepted:
            break;
    }
    for (const auto& line : lines.Lines()) {
        std::cout << brindal::collection::EscapedLine(line) << "\n";
    }
    return std::cout.flush() ? 0 : 2;
}

// Prints the lines a scan of one file accepts, one per output line, so that listings can be
// compared as text. Printable ASCII stands for itself, a backslash is doubled, and every other
// byte is written as \xHH. Exit status: 0 listed, 1 header refused (nothing printed), 2 the
// file could not be scanned (the reason goes to stderr).
#include <cstdio>
#include <iostream>
#include <string>
#include <string_view>

#include "listing/line_table.h"
#include "scanner/examine.h"

namespace {

std::string Escaped(std::string_view line) {
    std::string out;
    for (const char c : line) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte == '\\') {
            out += "\\\\";
        } else if (byte >= 0x20 && byte <= 0x7E) {
            out += c;
        } else {
            char hex[5];
            std::snprintf(hex, sizeof hex, "\\x%02X", byte);
            out += hex;
        }
    }
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: scan_dump FILE\n";
        return 2;
    }
    brindal::scanner::ScanState state;
    brindal::listing::LineTable lines;
    const auto report = brindal::scanner::ExamineMidifile(argv[1], state, lines);
    switch (report.verdict) {
        case brindal::scanner::ScanVerdict::HeaderRefused:
            return 1;
        case brindal::scanner::ScanVerdict::Unreadable:
            std::cerr << argv[1] << ": " << report.reason << "\n";
            return 2;
        case brindal::scanner::ScanVerdict::Accepted:
            break;
    }
    for (const auto& line : lines.Lines()) {
        std::cout << Escaped(line) << "\n";
    }
    return std::cout.flush() ? 0 : 2;
}

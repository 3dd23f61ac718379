// Times the scan on generated files of about 1, 10 and 100 MB beside the practical floor: a
// plain memchr pass for 0xFF over the same file, read through a buffer of the reader's size.
// Each file is measured in a child process of its own, so that the peak memory printed
// belongs to that file alone.
//
// usage: scan_bench [FOLDER]   (the files are written to FOLDER, or to a new temporary folder
// that is removed afterwards)
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>

#include "listing/line_table.h"
#include "measuring.h"
#include "sample_files.h"
#include "scanner/examine.h"
#include "tests/support/resident_memory.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

struct Figures {
    double floor_seconds;
    double scan_seconds;
    long peak_kib;
    std::size_t lines;
};

// The best of several runs, after one run that warms the page cache.
double BestSeconds(const std::function<void()>& run) {
    run();
    double best = 1e9;
    double total = 0;
    for (int i = 0; i < 20 && (i < 3 || total < 1.0); ++i) {
        const auto start = Clock::now();
        run();
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        best = std::min(best, seconds);
        total += seconds;
    }
    return best;
}

Figures Measure(const fs::path& file) {
    Figures figures{};
    volatile std::size_t sink = 0;
    figures.floor_seconds = BestSeconds([&] { sink = sink + brindal::bench::MemchrPass(file); });
    brindal::scanner::ScanState state;
    brindal::listing::LineTable lines;
    figures.scan_seconds = BestSeconds([&] {
        if (brindal::scanner::ExamineMidifile(file, state, lines).verdict !=
            brindal::scanner::ScanVerdict::Accepted) {
            std::fprintf(stderr, "scan of %s was not accepted\n", file.c_str());
        }
    });
    figures.lines = lines.LineCount();
    figures.peak_kib = brindal::testing::ReadMemory().peak;
    return figures;
}

}  // namespace

int main(int argc, char** argv) {
    const brindal::bench::BenchFolder folder(argc, argv);

    struct Kind {
        const char* name;
        brindal::bench::SampleWriter write;
    };
    const Kind kinds[] = {{"dense notes", brindal::bench::WriteDenseNoteFile},
                          {"0xFF-rich random", brindal::bench::WriteMarkerRichFile}};
    const std::uint64_t sizes[] = {1'000'000, 10'000'000, 100'000'000};

    std::printf("%-17s %9s %12s %12s %10s %12s %8s\n", "file", "size MB", "memchr MB/s",
                "scan MB/s", "scan/floor", "peak RSS MB", "lines");
    int failures = 0;
    for (const auto& kind : kinds) {
        for (const auto size : sizes) {
            const fs::path file = folder.Path() / ("bench-" + std::to_string(size) + "-" +
                                                   std::to_string(&kind - kinds) + ".mid");
            const auto sample = brindal::bench::MeasureSample(file, kind.write, size, Measure);
            if (!sample.figures) {
                std::fprintf(stderr, "measuring %s failed\n", file.c_str());
                ++failures;
                continue;
            }
            const Figures& figures = *sample.figures;
            const double megabytes = sample.megabytes;
            std::printf("%-17s %9.1f %12.0f %12.0f %10.2f %12.1f %8zu\n", kind.name, megabytes,
                        megabytes / figures.floor_seconds, megabytes / figures.scan_seconds,
                        figures.scan_seconds / figures.floor_seconds,
                        static_cast<double>(figures.peak_kib) / 1024.0, figures.lines);
            std::fflush(stdout);
        }
    }
    return failures == 0 ? 0 : 1;
}

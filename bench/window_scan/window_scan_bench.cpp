// Times "Scan File" in the real window, offscreen, on four files that would list far more than
// a listing holds, or nothing at all: a sparse 4 GiB file, 2 GB of distinct texts, 1 GB of one
// text repeated and 1 GB of random bytes rich in 0xFF. For each it prints the scan's time beside
// a plain memchr pass over the same file, the lines listed, whether the list-stops box came up,
// and the resident memory before the scan beside the peak during it.
//
// Each file is written to FOLDER (or a new temporary folder), measured in a child process of
// its own, so that the memory figures belong to that file alone, and deleted.
//
// usage: window_scan_bench [FOLDER]
#include <QAbstractItemModel>
#include <QApplication>
#include <chrono>
#include <cstdio>
#include <filesystem>

#include "bench/scan/measuring.h"
#include "bench/scan/sample_files.h"
#include "tests/support/resident_memory.h"
#include "tests/support/window_driver.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

struct Figures {
    double memchr_seconds;
    double scan_seconds;
    long before_kib;
    long peak_kib;
    int lines;
    bool box;
};

double SecondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

Figures Measure(const fs::path& file) {
    Figures figures{};
    volatile std::size_t sink = 0;
    // The first pass brings the file into the page cache, as far as it fits.
    sink = sink + brindal::bench::MemchrPass(file);
    const auto floor_start = Clock::now();
    sink = sink + brindal::bench::MemchrPass(file);
    figures.memchr_seconds = SecondsSince(floor_start);

    qputenv("QT_QPA_PLATFORM", "offscreen");
    int argc = 1;
    char name[] = "window_scan_bench";
    char* argv[] = {name, nullptr};
    QApplication application(argc, argv);
    brindal::testing::WindowDriver<> driver;
    driver.GetFile(file);
    driver.Click("FileGet");
    QApplication::processEvents();

    brindal::testing::ResetPeakMemory();
    figures.before_kib = brindal::testing::ReadMemory().now;
    const auto scan_start = Clock::now();
    driver.Click("FileScan");
    figures.scan_seconds = SecondsSince(scan_start);
    figures.peak_kib = brindal::testing::ReadMemory().peak;
    figures.lines = driver.List()->model()->rowCount();
    figures.box = !driver.messages.shown.empty();
    return figures;
}

}  // namespace

int main(int argc, char** argv) {
    const brindal::bench::BenchFolder folder(argc, argv);

    namespace samples = brindal::bench;
    struct Kind {
        const char* name;
        samples::SampleWriter write;
        std::uint64_t size;
    };
    const Kind kinds[] = {
        {"sparse", samples::WriteSparseFile, std::uint64_t{4} << 30},
        {"distinct texts", samples::WriteDistinctTextFile, 2'000'000'000},
        {"one text repeated", samples::WriteRepeatedTextFile, 1'000'000'000},
        {"0xFF-rich random", samples::WriteMarkerRichFile, 1'000'000'000},
    };

    std::printf("%-18s %8s %10s %10s %9s %8s %5s %10s %10s\n", "file", "size MB", "memchr s",
                "scan s", "scan/mem", "lines", "box", "before MB", "peak MB");
    int failures = 0;
    for (const auto& kind : kinds) {
        const fs::path file = folder.Path() / "window-scan-bench.mid";
        const auto sample = brindal::bench::MeasureSample(file, kind.write, kind.size, Measure);
        if (!sample.figures) {
            std::fprintf(stderr, "measuring %s failed\n", kind.name);
            ++failures;
            continue;
        }
        const Figures& figures = *sample.figures;
        const double megabytes = sample.megabytes;
        std::printf("%-18s %8.0f %10.3f %10.3f %9.2f %8d %5s %10.1f %10.1f\n", kind.name, megabytes,
                    figures.memchr_seconds, figures.scan_seconds,
                    figures.scan_seconds / figures.memchr_seconds, figures.lines,
                    figures.box ? "yes" : "no", static_cast<double>(figures.before_kib) / 1024.0,
                    static_cast<double>(figures.peak_kib) / 1024.0);
        std::fflush(stdout);
    }
    return failures == 0 ? 0 : 1;
}

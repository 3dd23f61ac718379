// Times the scan on generated files of about 1, 10 and 100 MB beside the practical floor: a
// plain memchr pass for 0xFF over the same file, read through a buffer of the reader's size.
// Each file is measured in a child process of its own, so that the peak memory printed
// belongs to that file alone.
//
// usage: scan_bench [FOLDER]   (the files are written to FOLDER, or to a new temporary folder
// that is removed afterwards)
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "listing/line_table.h"
#include "sample_files.h"
#include "scanner/byte_reader.h"
#include "scanner/examine.h"
#include "tests/support/temp_folder.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

struct Figures {
    double floor_seconds;
    double scan_seconds;
    long peak_kib;
    std::size_t lines;
};

// Counts the 0xFF bytes of the file the cheapest way there is.
std::size_t MemchrPass(const fs::path& file) {
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    std::vector<char> buffer(brindal::scanner::ByteReader::kBufferSize);
    std::size_t markers = 0;
    ssize_t count = 0;
    while ((count = ::read(fd, buffer.data(), buffer.size())) > 0) {
        const char* next = buffer.data();
        const char* const end = next + count;
        while (const void* found = std::memchr(next, 0xFF, static_cast<std::size_t>(end - next))) {
            ++markers;
            next = static_cast<const char*>(found) + 1;
        }
    }
    ::close(fd);
    return markers;
}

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
    figures.floor_seconds = BestSeconds([&] { sink = sink + MemchrPass(file); });
    brindal::scanner::ScanState state;
    brindal::listing::LineTable lines;
    figures.scan_seconds = BestSeconds([&] {
        if (brindal::scanner::ExamineMidifile(file, state, lines).verdict !=
            brindal::scanner::ScanVerdict::Accepted) {
            std::fprintf(stderr, "scan of %s was not accepted\n", file.c_str());
        }
    });
    figures.lines = lines.LineCount();
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    figures.peak_kib = usage.ru_maxrss;
    return figures;
}

bool MeasureInChild(const fs::path& file, Figures& figures) {
    int channel[2];
    if (::pipe(channel) != 0) {
        return false;
    }
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(channel[0]);
        const Figures measured = Measure(file);
        const bool sent = ::write(channel[1], &measured, sizeof measured) == sizeof measured;
        ::_exit(sent ? 0 : 1);
    }
    ::close(channel[1]);
    const bool received = child > 0 && ::read(channel[0], &figures, sizeof figures) ==
                                           static_cast<ssize_t>(sizeof figures);
    ::close(channel[0]);
    int status = 0;
    if (child > 0) {
        ::waitpid(child, &status, 0);
    }
    return received && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::optional<brindal::testing::TempFolder> temporary;
    fs::path folder;
    if (argc > 1) {
        folder = argv[1];
        fs::create_directories(folder);
    } else {
        folder = temporary.emplace().Path();
    }

    struct Kind {
        const char* name;
        void (*write)(const fs::path&, std::uint64_t);
    };
    const Kind kinds[] = {{"dense notes", brindal::bench::WriteDenseNoteFile},
                          {"0xFF-rich random", brindal::bench::WriteMarkerRichFile}};
    const std::uint64_t sizes[] = {1'000'000, 10'000'000, 100'000'000};

    std::printf("%-17s %9s %12s %12s %10s %12s %8s\n", "file", "size MB", "memchr MB/s",
                "scan MB/s", "scan/floor", "peak RSS MB", "lines");
    int failures = 0;
    for (const auto& kind : kinds) {
        for (const auto size : sizes) {
            const fs::path file = folder / ("bench-" + std::to_string(size) + "-" +
                                            std::to_string(&kind - kinds) + ".mid");
            kind.write(file, size);
            const double megabytes = static_cast<double>(fs::file_size(file)) / 1e6;
            Figures figures{};
            if (!MeasureInChild(file, figures)) {
                std::fprintf(stderr, "measuring %s failed\n", file.c_str());
                ++failures;
                continue;
            }
            std::printf("%-17s %9.1f %12.0f %12.0f %10.2f %12.1f %8zu\n", kind.name, megabytes,
                        megabytes / figures.floor_seconds, megabytes / figures.scan_seconds,
                        figures.scan_seconds / figures.floor_seconds,
                        static_cast<double>(figures.peak_kib) / 1024.0, figures.lines);
            std::fflush(stdout);
            fs::remove(file);
        }
    }
    return failures == 0 ? 0 : 1;
}

#pragma once

// What the scan benchmarks share: the memchr floor, measuring a sample file in a child process,
// and the folder the generated files go to.

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <optional>
#include <type_traits>
#include <vector>

#include "bench/scan/sample_files.h"
#include "scanner/byte_reader.h"
#include "tests/support/temp_folder.h"

namespace brindal::bench {

// Counts the 0xFF bytes of the file the cheapest way there is, through a buffer of the size
// the scan reads with.
inline std::size_t MemchrPass(const std::filesystem::path& file) {
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    std::vector<char> buffer(scanner::ByteReader::kBufferSize);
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

// Runs `measure` in a child process of its own, so that the peak memory it reads belongs to
// that one measurement, and hands back the figures it returned.
template <typename Figures, typename Measure>
bool MeasureInChild(Figures& figures, Measure measure) {
    static_assert(std::is_trivially_copyable_v<Figures>);
    int channel[2];
    if (::pipe(channel) != 0) {
        return false;
    }
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(channel[0]);
        const Figures measured = measure();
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

// What one sample file came to: its size, and the figures measured, none when measuring failed.
template <typename Figures>
struct SampleFigures {
    double megabytes = 0;
    std::optional<Figures> figures;
};

// Writes `file` of about `size` bytes with `write`, measures it with `measure(file)` in a child
// process of its own, and deletes it again whatever the measuring came to.
template <typename Measure>
auto MeasureSample(const std::filesystem::path& file, SampleWriter write, std::uint64_t size,
                   Measure measure) {
    using Figures = std::invoke_result_t<Measure&, const std::filesystem::path&>;
    write(file, size);
    SampleFigures<Figures> sample{static_cast<double>(std::filesystem::file_size(file)) / 1e6, {}};
    Figures figures{};
    if (MeasureInChild(figures, [&] { return measure(file); })) {
        sample.figures = figures;
    }
    std::filesystem::remove(file);
    return sample;
}

// Where a benchmark writes its files: the folder named on its command line, or a temporary one
// of its own, removed at the end.
class BenchFolder {
  public:
    BenchFolder(int argc, char** argv) {
        if (argc > 1) {
            path_ = argv[1];
            std::filesystem::create_directories(path_);
        } else {
            path_ = temporary_.emplace().Path();
        }
    }

    const std::filesystem::path& Path() const { return path_; }

  private:
    std::optional<testing::TempFolder> temporary_;
    std::filesystem::path path_;
};

}  // namespace brindal::bench

// Times start-up to the first paint of brindal beside a minimal Qt window with five buttons and a
// list, offscreen and, when there is a DISPLAY, on that X server (scripts/bench-startup.sh gives
// it a private Xvfb); prints the medians, their ratio and the peak memory of each. Both programs
// carry first_paint_probe, which reports the time and ends them.
//
// usage: startup_bench [ROUNDS]
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

namespace {

struct Start {
    double ms;
    long peak_kib;
};

long long MonotonicNs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1'000'000'000LL + now.tv_nsec;
}

std::string ReadAll(int fd) {
    std::string text;
    char buffer[256];
    ssize_t got = 0;
    while ((got = read(fd, buffer, sizeof buffer)) > 0) {
        text.append(buffer, static_cast<std::size_t>(got));
    }
    return text;
}

// Runs `program` once on `platform` and reads what its probe reports.
std::optional<Start> RunOnce(const char* program, const char* platform) {
    int out[2];
    if (pipe(out) != 0) {
        return std::nullopt;
    }
    const std::string launched = std::to_string(MonotonicNs());
    const pid_t child = fork();
    if (child == 0) {
        dup2(out[1], STDOUT_FILENO);
        close(out[0]);
        close(out[1]);
        const int quiet = open("/dev/null", O_WRONLY);
        dup2(quiet, STDERR_FILENO);
        setenv("QT_QPA_PLATFORM", platform, 1);
        execl(program, program, launched.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    close(out[1]);
    const std::string report = ReadAll(out[0]);
    close(out[0]);
    int status = 0;
    rusage usage{};
    wait4(child, &status, 0, &usage);
    long long ns = 0;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 ||
        std::sscanf(report.c_str(), "first-paint-ns %lld", &ns) != 1) {
        std::fprintf(stderr, "%s on %s did not report a first paint\n", program, platform);
        return std::nullopt;
    }
    return Start{static_cast<double>(ns) / 1e6, usage.ru_maxrss};
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

bool Compare(const char* platform, int rounds) {
    std::vector<double> brindal;
    std::vector<double> minimal;
    long brindalPeak = 0;
    long minimalPeak = 0;
    for (int round = 0; round < rounds; ++round) {
        const auto ours = RunOnce(BRINDAL_PROBE, platform);
        const auto yardstick = RunOnce(MINIMAL_PROBE, platform);
        if (!ours || !yardstick) {
            return false;
        }
        brindal.push_back(ours->ms);
        minimal.push_back(yardstick->ms);
        brindalPeak = std::max(brindalPeak, ours->peak_kib);
        minimalPeak = std::max(minimalPeak, yardstick->peak_kib);
    }
    const double brindalMs = Median(brindal);
    const double minimalMs = Median(minimal);
    std::printf("%s, median of %d starts, launch to first paint:\n", platform, rounds);
    std::printf("  brindal        %7.2f ms   peak memory %6ld KiB\n", brindalMs, brindalPeak);
    std::printf("  minimal Qt     %7.2f ms   peak memory %6ld KiB\n", minimalMs, minimalPeak);
    std::printf("  ratio %.2f (the aim is at most 1.3)\n", brindalMs / minimalMs);
    return true;
}

}  // namespace

int main(int argc, char* argv[]) {
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 15;
    bool ok = Compare("offscreen", rounds);
    // The X server is the caller's: scripts/bench-startup.sh starts a private one.
    if (std::getenv("DISPLAY") != nullptr) {
        ok = Compare("xcb", rounds) && ok;
    } else {
        std::fprintf(stderr, "no DISPLAY; xcb not measured\n");
    }
    return ok ? 0 : 1;
}

// Drives the real window through many cycles of "Get file", "Midi file", "Scan File" and
// "Stop Play", with the real scanner and the real player on a private PulseAudio server, and
// checks that open files and threads stay flat. Prints resident memory, open files and threads
// at the start, every hundred cycles and at the end; memory is measured, not checked: what the
// allocator keeps for its threads' arenas moves it by a few hundred KiB either way.
// Usage: soak_window [CYCLES]
#include <malloc.h>
#include <stdlib.h>

#include <QApplication>
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "playback/fluidsynth/fluidsynth_service.h"
#include "tests/support/midi_bytes.h"
#include "tests/support/pulse_server.h"
#include "tests/support/pulseaudio_installed.h"
#include "tests/support/temp_folder.h"
#include "tests/support/window_driver.h"

namespace {

namespace fs = std::filesystem;
using brindal::testing::Events;
using Session = brindal::testing::WindowDriver<brindal::playback::FluidSynthService>;

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer holds freed memory back in quarantine, so resident memory says nothing here;
// LeakSanitizer watches for leaks in that build instead.
constexpr const char* kResidentMemoryNote = " (the sanitizer's quarantine counts in it)";
#else
constexpr const char* kResidentMemoryNote = "";
#endif

// The exit status CTest counts as a skipped run.
constexpr int kSkipped = 77;

struct Figures {
    long rss_kib = 0;
    long fds = 0;
    long threads = 0;
};

long CountEntries(const char* folder) {
    return std::distance(fs::directory_iterator(folder), fs::directory_iterator{});
}

long ResidentKiB() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.starts_with("VmRSS:")) {
            return std::stol(line.substr(6));
        }
    }
    return -1;
}

Figures Measure() {
    // Memory the allocator merely keeps for later is given back, so that what stays is in use.
    malloc_trim(0);
    // The directory iterator's own descriptor is counted too, the same at every reading.
    return {ResidentKiB(), CountEntries("/proc/self/fd"), CountEntries("/proc/self/task")};
}

void Print(const char* when, int cycles, const Figures& f) {
    std::printf("%-5s after %4d cycles: resident %ld KiB, open files %ld, threads %ld\n", when,
                cycles, f.rss_kib, f.fds, f.threads);
}

// One cycle as the user clicks it; false when a button was not in the state it should be.
bool Cycle(Session& session, const fs::path& piece) {
    session.GetFile(piece);
    bool right = session.States().starts_with('+');
    session.Click("FileGet");
    right = right && session.States() == "-+++";
    session.Click("FileScan");
    right = right && session.ListItems().size() == 5;
    session.Click("StopIt");
    right = right && session.States() == "-+--";
    QCoreApplication::processEvents();
    return right;
}

fs::path WritePiece(const brindal::testing::TempFolder& folder) {
    Events track;
    track.Text(0, 0x03, "Soak")
        .Tempo(0, 500000)
        .Program(0, 0, 0)
        .NoteOn(0, 0, 60)
        .NoteOff(960, 0, 60)
        .End();
    return folder.Write("soak.mid", brindal::testing::Smf(0, 480, {track}));
}

}  // namespace

int main(int argc, char* argv[]) {
    const int cycles = argc > 1 ? std::max(20, std::atoi(argv[1])) : 100;
    const int warm_up = std::max(10, cycles / 10);

    QApplication application(argc, argv);
    if (const auto why = brindal::testing::WhyNoPulseAudio()) {
        std::printf("skipped: %s\n", why->c_str());
        return kSkipped;
    }
    brindal::testing::PulseServer pulse;
    if (!pulse.Ready()) {
        std::fprintf(stderr, "the private PulseAudio server did not start\n");
        return 1;
    }
    const brindal::testing::TempFolder folder;
    const fs::path piece = WritePiece(folder);

    brindal::playback::FluidSynthSetup setup;
    setup.drivers = {"pulseaudio"};
    int wrong = 0;
    {
        Session session(setup);
        Print("first", 0, Measure());
        for (int i = 0; i < warm_up; ++i) {
            wrong += Cycle(session, piece) ? 0 : 1;
        }
        const Figures start = Measure();
        Print("start", warm_up, start);
        for (int i = warm_up; i < cycles; ++i) {
            wrong += Cycle(session, piece) ? 0 : 1;
            if ((i + 1) % 100 == 0 && i + 1 < cycles) {
                Print("", i + 1, Measure());
            }
        }
        const Figures end = Measure();
        Print("end", cycles, end);

        const long growth = end.rss_kib - start.rss_kib;
        std::printf("resident growth %ld KiB over %d cycles (%.2f KiB a cycle)%s\n", growth,
                    cycles - warm_up, static_cast<double>(growth) / (cycles - warm_up),
                    kResidentMemoryNote);
        bool flat = true;
        if (end.fds != start.fds || end.threads != start.threads) {
            std::fprintf(stderr, "open files or threads grew\n");
            flat = false;
        }
        if (wrong != 0) {
            std::fprintf(stderr, "%d cycles left the buttons in a wrong state\n", wrong);
        }
        return flat && wrong == 0 ? 0 : 1;
    }
}

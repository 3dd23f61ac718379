// Time from "Midi file" to the first rendered audio, and the memory the service holds, through
// the real service into a private PulseAudio server. Prints figures; asserts nothing.
#include <fluidsynth.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "playback/fluidsynth/fluidsynth_service.h"
#include "tests/support/midi_bytes.h"
#include "tests/support/pulse_server.h"
#include "tests/support/temp_folder.h"

namespace {

using namespace std::chrono_literals;
using brindal::playback::FluidSynthService;
using brindal::playback::FluidSynthSetup;
using brindal::testing::Bytes;
using brindal::testing::Events;
using brindal::testing::Smf;
using brindal::testing::TempFolder;
using Clock = std::chrono::steady_clock;

// The measurements of a bare synth load this file directly; the service is not handed the path
// here.
constexpr const char* kSoundfont = "/usr/share/sounds/sf2/default-GM.sf2";

// A piece of about `bytes` bytes: runs of short notes over eight tracks, sounding from tick 0.
Bytes PieceOfSize(std::size_t bytes) {
    // Eight tracks share the size, and a note takes about 8 bytes: its on and its off each need
    // one byte of delta time and three of message. For 200 bytes that gives 200 / 8 / 8 = 3 notes
    // a track; the floor of 1 keeps a note in every track for tiny sizes.
    const std::size_t notes_per_track = std::max<std::size_t>(1, bytes / 8 / 8);
    std::vector<Events> tracks(8);
    for (int t = 0; t < 8; ++t) {
        tracks[t].Program(0, t, t * 8);
        for (std::size_t n = 0; n < notes_per_track; ++n) {
            // Keys stay within 48 to 83. As 5 and 36 share no factor, a track visits all 36 keys
            // before one repeats, and t * 3 shifts the tracks apart: track 1, note 7 gives (35 +
            // 3) % 36 = 2, so key 50.
            const int key = 48 + static_cast<int>((n * 5 + t * 3) % 36);
            // Each note lasts 60 of the 480 ticks in a beat, and the next begins on the tick where
            // it ends.
            tracks[t].NoteOn(0, t, key, 90).NoteOff(60, t, key);
        }
        tracks[t].End();
    }
    return Smf(1, 480, tracks);
}

double Ms(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

// Resident memory of the calling process alone, in kB as the kernel reports it, or -1 if the line
// is not found.
long RssKb() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        // rfind with position 0 tests for a prefix only; strtol then skips the padding and stops
        // before the unit.
        if (line.rfind("VmRSS:", 0) == 0) {
            return std::strtol(line.c_str() + 6, nullptr, 10);
        }
    }
    return -1;
}

// Holds the moment of the first sound as raw steady clock ticks, with 0 for not heard yet. The
// callback keeps a pointer to this object, so a Timer must outlive the service built from its
// Setup; main declares it first for that reason.
struct Timer {
    std::atomic<Clock::rep> heard{0};
    FluidSynthSetup Setup() {
        FluidSynthSetup setup;
        setup.first_sound = [this] { heard = Clock::now().time_since_epoch().count(); };
        return setup;
    }
};

// One start as "Midi file" makes it, timed to the first audible block; then a stop.
struct StartFigures {
    double to_sound_ms;
    double stop_ms;
};

StartFigures TimeStart(FluidSynthService& service, Timer& timer, const std::string& file) {
    // Cleared before the graph exists, so that a moment left from the previous start cannot end
    // the wait below.
    timer.heard = 0;
    const auto start = Clock::now();
    auto graph = service.CreateGraph();
    graph->RenderFile(file, Clock::now() + brindal::playback::kStartLimit);
    graph->Run();
    // The callback takes the time itself, so how often this loop looks does not affect the figure.
    while (timer.heard == 0 && Clock::now() - start < 5s) {
        std::this_thread::yield();
    }
    const auto heard = Clock::time_point(Clock::duration(timer.heard.load()));
    std::this_thread::sleep_for(200ms);
    const auto stop = Clock::now();
    graph->Stop();
    const double stop_ms = Ms(Clock::now() - stop);
    return {timer.heard == 0 ? -1.0 : Ms(heard - start), stop_ms};
}

// The clock starts once the synth exists, so only the soundfont load is counted. The synth is
// deleted before the settings it was made from.
double BareSoundfontLoadMs() {
    fluid_settings_t* settings = new_fluid_settings();
    fluid_synth_t* synth = new_fluid_synth(settings);
    const auto start = Clock::now();
    fluid_synth_sfload(synth, kSoundfont, 1);
    const double ms = Ms(Clock::now() - start);
    delete_fluid_synth(synth);
    delete_fluid_settings(settings);
    return ms;
}

// Memory of one process in one situation, measured in a fresh process each.
int MemoryMode(const std::string& mode, const std::string& file) {
    fluid_set_log_function(FLUID_WARN, nullptr, nullptr);
    if (mode == "bare") {
        // Nothing is freed before the reading, so the figure includes the synth and its loaded
        // soundfont.
        fluid_settings_t* settings = new_fluid_settings();
        fluid_synth_t* synth = new_fluid_synth(settings);
        fluid_synth_sfload(synth, kSoundfont, 1);
        std::printf("%ld\n", RssKb());
        return 0;
    }
    // Declared before the service and the graph, so the server is destroyed last. Any mode other
    // than "bare" and "idle" is measured with the graph still held.
    brindal::testing::PulseServer server;
    FluidSynthService service;
    auto graph = service.CreateGraph();
    graph->RenderFile(file, Clock::now() + brindal::playback::kStartLimit);
    graph->Run();
    std::this_thread::sleep_for(500ms);
    if (mode == "idle") {
        // Only the graph goes; the service lives on, so the reading shows what it keeps between
        // playbacks.
        graph.reset();
        std::this_thread::sleep_for(100ms);
    }
    std::printf("%ld\n", RssKb());
    return 0;
}

// Runs this same program again, with the four arguments that main looks for, and reads the one
// number it prints. Returns -1 if the child cannot be started or prints no number; pclose waits
// for its end, so the measurements never overlap.
long MemoryOf(const char* self, const std::string& mode, const std::string& file) {
    const std::string command = std::string(self) + " --memory " + mode + " " + file;
    FILE* out = popen(command.c_str(), "r");
    long kb = -1;
    if (out != nullptr) {
        if (std::fscanf(out, "%ld", &kb) != 1) {
            kb = -1;
        }
        pclose(out);
    }
    return kb;
}

}  // namespace

int main(int argc, char** argv) {
    // Handled before the server below is started, so a memory child starts one only in the modes
    // that play.
    if (argc == 4 && std::string(argv[1]) == "--memory") {
        return MemoryMode(argv[2], argv[3]);
    }
    fluid_set_log_function(FLUID_WARN, nullptr, nullptr);
    brindal::testing::PulseServer server;
    if (!server.Ready()) {
        std::fprintf(stderr, "could not start a private PulseAudio server\n");
        return 1;
    }
    const struct {
        const char* name;
        std::size_t bytes;
    } sizes[] = {{"small", 200}, {"100 KB", 100 * 1024}, {"1 MB", 1024 * 1024}};

    // This load comes before any service is made, so the first starts below follow one reading of
    // the soundfont in this process.
    std::printf("soundfont load alone (%s): %.1f ms\n", kSoundfont, BareSoundfontLoadMs());
    std::printf("%-8s %10s %14s %16s %10s\n", "file", "bytes", "first start", "later (median)",
                "stop");
    const TempFolder folder;
    for (const auto& size : sizes) {
        const Bytes piece = PieceOfSize(size.bytes);
        const std::string file = folder.Write(std::to_string(size.bytes) + ".mid", piece);
        Timer timer;
        // A new service for each size makes "first start" the first of that service; the seven
        // later ones reuse it.
        FluidSynthService service(timer.Setup());
        const StartFigures first = TimeStart(service, timer, file);
        std::vector<double> later;
        // The stop column shows the longest of all eight stops, unlike the median shown for the
        // later starts.
        double stop_ms = first.stop_ms;
        for (int i = 0; i < 7; ++i) {
            const StartFigures f = TimeStart(service, timer, file);
            later.push_back(f.to_sound_ms);
            stop_ms = std::max(stop_ms, f.stop_ms);
        }
        std::sort(later.begin(), later.end());
        std::printf("%-8s %10zu %11.1f ms %13.1f ms %7.1f ms\n", size.name, piece.size(),
                    first.to_sound_ms, later[later.size() / 2], stop_ms);
    }

    const std::string small = folder.Write("memory.mid", PieceOfSize(200));
    const std::string large = folder.Write("memory-1mb.mid", PieceOfSize(1024 * 1024));
    const long bare = MemoryOf(argv[0], "bare", small);
    const long idle = MemoryOf(argv[0], "idle", small);
    const long playing = MemoryOf(argv[0], "playing", small);
    const long playing_large = MemoryOf(argv[0], "playing", large);
    std::printf(
        "memory (RSS): bare synth with soundfont %ld KB; idle after a playback %ld KB "
        "(%.2fx); playing a small file %ld KB (%.2fx); playing 1 MB %ld KB (%.2fx)\n",
        bare, idle, static_cast<double>(idle) / bare, playing, static_cast<double>(playing) / bare,
        playing_large, static_cast<double>(playing_large) / bare);
    return 0;
}

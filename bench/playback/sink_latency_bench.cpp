// Time from "Midi file" to the first sound at the sink, on a private PulseAudio server and on a
// private PipeWire stack, beside the floor: a plain client that opens a stream on the same server
// at the same moment and writes a click. The sink's monitor is read in blocks of 5 ms, so every
// figure is late by up to one block, the same for the floor and the program. Prints figures;
// asserts nothing.
#include <fluidsynth.h>
#include <pulse/error.h>
#include <pulse/simple.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "playback/fluidsynth/fluidsynth_service.h"
#include "tests/support/midi_bytes.h"
#include "tests/support/pipewire_server.h"
#include "tests/support/pulse_server.h"
#include "tests/support/temp_folder.h"

namespace {

using namespace std::chrono_literals;
using brindal::playback::FluidSynthService;
using brindal::playback::FluidSynthSetup;
using brindal::testing::Events;
using brindal::testing::kNullSink;
using brindal::testing::PipeWireServer;
using brindal::testing::PulseServer;
using brindal::testing::Smf;
using Clock = std::chrono::steady_clock;

constexpr int kRate = 44100;
constexpr int kBlockFrames = 220;  // 4.99 ms
// About -66 dBFS: the null sink carries digital zero while nothing plays.
constexpr int kSoundPeak = 16;
// The program's output asks for four blocks of 256 frames; the floor asks for the same.
constexpr int kOutputFrames = 4 * 256;
constexpr int kLaterStarts = 15;
constexpr const char* kSoundfont = "/usr/share/sounds/sf2/default-GM.sf2";

double Ms(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

// Reads the null sink's monitor on its own thread and notes when sound first arrives after Arm.
class SinkListener {
  public:
    explicit SinkListener(const std::string& address) {
        const pa_sample_spec format{PA_SAMPLE_S16LE, kRate, 1};
        pa_buffer_attr attr{};
        attr.maxlength = static_cast<std::uint32_t>(-1);
        attr.fragsize = kBlockFrames * sizeof(std::int16_t);
        const std::string monitor = std::string(kNullSink) + ".monitor";
        int error = 0;
        stream_ = pa_simple_new(address.c_str(), "brindal-bench-listener", PA_STREAM_RECORD,
                                monitor.c_str(), "sink monitor", &format, nullptr, &attr, &error);
        if (stream_ != nullptr) {
            reader_ = std::thread([this] { Read(); });
            // The monitor sends silence all the time once it records.
            const auto deadline = Clock::now() + 5s;
            while (blocks_.load() < 20 && Clock::now() < deadline) {
                std::this_thread::sleep_for(5ms);
            }
        }
    }
    ~SinkListener() {
        stop_ = true;
        if (reader_.joinable()) {
            reader_.join();
        }
        if (stream_ != nullptr) {
            pa_simple_free(stream_);
        }
    }
    SinkListener(const SinkListener&) = delete;
    SinkListener& operator=(const SinkListener&) = delete;

    bool Ready() const { return blocks_.load() >= 20; }

    // Waits until the sink has been silent for a while, then listens for the next sound.
    void Arm() {
        while (Clock::now() - Clock::time_point(Clock::duration(last_sound_.load())) < 200ms) {
            std::this_thread::sleep_for(10ms);
        }
        heard_ = 0;
        armed_ = true;
    }

    // When the first block with sound arrived after Arm, or nothing within `limit`.
    std::optional<Clock::time_point> WaitForSound(Clock::duration limit) {
        const auto deadline = Clock::now() + limit;
        while (heard_.load() == 0 && Clock::now() < deadline) {
            std::this_thread::sleep_for(1ms);
        }
        armed_ = false;
        if (heard_.load() == 0) {
            return std::nullopt;
        }
        return Clock::time_point(Clock::duration(heard_.load()));
    }

  private:
    void Read() {
        std::array<std::int16_t, kBlockFrames> block{};
        int error = 0;
        while (!stop_ && pa_simple_read(stream_, block.data(), sizeof(block), &error) >= 0) {
            const auto now = Clock::now().time_since_epoch().count();
            ++blocks_;
            const bool sound = std::any_of(block.begin(), block.end(), [](std::int16_t s) {
                return std::abs(static_cast<int>(s)) > kSoundPeak;
            });
            if (sound) {
                last_sound_ = now;
                if (armed_ && heard_.load() == 0) {
                    heard_ = now;
                }
            }
        }
    }

    pa_simple* stream_ = nullptr;
    std::thread reader_;
    std::atomic<bool> stop_{false};
    std::atomic<bool> armed_{false};
    std::atomic<int> blocks_{0};
    std::atomic<Clock::rep> heard_{0};
    std::atomic<Clock::rep> last_sound_{0};
};

// The floor: connect, open a stream like the program's and write a click, a square wave that
// goes on until it is heard, as the program's chord does.
double FloorStart(const std::string& address, SinkListener& listener) {
    listener.Arm();
    const auto start = Clock::now();
    const pa_sample_spec format{PA_SAMPLE_FLOAT32LE, kRate, 2};
    pa_buffer_attr attr{};
    attr.maxlength = static_cast<std::uint32_t>(-1);
    attr.tlength = kOutputFrames * 2 * sizeof(float);
    attr.prebuf = static_cast<std::uint32_t>(-1);
    attr.minreq = static_cast<std::uint32_t>(-1);
    int error = 0;
    pa_simple* stream = pa_simple_new(address.c_str(), "brindal-bench-click", PA_STREAM_PLAYBACK,
                                      nullptr, "click", &format, nullptr, &attr, &error);
    if (stream == nullptr) {
        std::fprintf(stderr, "click stream: %s\n", pa_strerror(error));
        return -1.0;
    }
    std::vector<float> block(256 * 2);
    for (std::size_t i = 0; i < block.size(); ++i) {
        block[i] = (i / 2) % 100 < 50 ? 0.25f : -0.25f;
    }
    std::atomic<bool> done{false};
    std::thread writer([&] {
        int write_error = 0;
        for (int i = 0; i < kRate / 256 && !done; ++i) {
            pa_simple_write(stream, block.data(), block.size() * sizeof(float), &write_error);
        }
    });
    const std::optional<Clock::time_point> heard = listener.WaitForSound(2s);
    done = true;
    writer.join();
    pa_simple_free(stream);
    return heard ? Ms(*heard - start) : -1.0;
}

// One start as "Midi file" makes it (a new graph, RenderFile, Run), with the time each step
// took, all from the click.
struct ProgramStart {
    double rendered = -1;     // the file read, the synthesizer ready, the output stream open
    double first_block = -1;  // the first audible block rendered
    double at_sink = -1;
};

ProgramStart TimeProgramStart(FluidSynthService& service, std::atomic<Clock::rep>& first_block_at,
                              const std::string& file, SinkListener& listener) {
    listener.Arm();
    first_block_at = 0;
    ProgramStart figures;
    const auto start = Clock::now();
    auto graph = service.CreateGraph();
    graph->RenderFile(file, Clock::now() + brindal::playback::kStartLimit);
    figures.rendered = Ms(Clock::now() - start);
    graph->Run();
    const std::optional<Clock::time_point> heard = listener.WaitForSound(5s);
    if (heard) {
        figures.at_sink = Ms(*heard - start);
    }
    if (first_block_at.load() != 0) {
        figures.first_block = Ms(Clock::time_point(Clock::duration(first_block_at.load())) - start);
    }
    graph->Stop();
    return figures;
}

// A chord of two notes for a beat.
brindal::testing::Bytes Piece() {
    return Smf(0, 480,
               {Events{}
                    .Program(0, 0, 19)
                    .NoteOn(0, 0, 60)
                    .NoteOn(0, 0, 67)
                    .NoteOff(480, 0, 60)
                    .NoteOff(0, 0, 67)
                    .End()});
}

struct Spread {
    double median = -1;
    double low = -1;
    double high = -1;
    std::size_t missed = 0;  // starts whose sound did not arrive in time
};

Spread SpreadOf(std::vector<double> values) {
    Spread spread;
    spread.missed = static_cast<std::size_t>(std::erase_if(values, [](double v) { return v < 0; }));
    std::sort(values.begin(), values.end());
    if (!values.empty()) {
        spread.median = values[values.size() / 2];
        spread.low = values.front();
        spread.high = values.back();
    }
    return spread;
}

void PrintRow(const char* server, const char* what, double first, const Spread& later,
              double floor) {
    std::printf("%-11s %-22s %8.1f ms %8.1f ms (%5.1f to %5.1f)", server, what, first, later.median,
                later.low, later.high);
    if (floor > 0) {
        std::printf(" %6.2fx", later.median / floor);
    }
    if (later.missed > 0) {
        std::printf("  (%zu not heard)", later.missed);
    }
    std::printf("\n");
}

template <typename Server>
int BenchOn(const char* name, const std::string& file) {
    Server server;
    if (!server.Ready()) {
        std::fprintf(stderr, "could not start a private %s server\n", name);
        return 1;
    }
    SinkListener listener(server.Address());
    if (!listener.Ready()) {
        std::fprintf(stderr, "could not listen to the %s sink\n", name);
        return 1;
    }

    const double floor_first = FloorStart(server.Address(), listener);
    std::vector<double> floor_later;
    for (int i = 0; i < kLaterStarts; ++i) {
        floor_later.push_back(FloorStart(server.Address(), listener));
    }

    std::atomic<Clock::rep> first_block_at{0};
    FluidSynthSetup setup;
    setup.first_sound = [&first_block_at] {
        first_block_at = Clock::now().time_since_epoch().count();
    };
    FluidSynthService service(setup);
    const ProgramStart first = TimeProgramStart(service, first_block_at, file, listener);
    std::vector<ProgramStart> later;
    for (int i = 0; i < kLaterStarts; ++i) {
        later.push_back(TimeProgramStart(service, first_block_at, file, listener));
    }
    const auto spread = [&later](double ProgramStart::* figure) {
        std::vector<double> values;
        for (const ProgramStart& s : later) {
            values.push_back(s.*figure);
        }
        return SpreadOf(values);
    };

    const Spread floor = SpreadOf(floor_later);
    PrintRow(name, "plain client's click", floor_first, floor, 0);
    PrintRow(name, "\"Midi file\"", first.at_sink, spread(&ProgramStart::at_sink), floor.median);
    PrintRow("", "  file rendered", first.rendered, spread(&ProgramStart::rendered), 0);
    PrintRow("", "  first block rendered", first.first_block, spread(&ProgramStart::first_block),
             0);
    std::fflush(stdout);
    return 0;
}

// The parts of the first start's RenderFile, each timed the first time in a process and again.
template <typename Server>
int FirstStartParts(const char* name) {
    Server server;
    if (!server.Ready()) {
        return 1;
    }
    double synth_ms[2], soundfont_ms[2], output_ms[2];
    for (int round = 0; round < 2; ++round) {
        auto at = Clock::now();
        fluid_settings_t* settings = new_fluid_settings();
        fluid_settings_setint(settings, "audio.period-size", 256);
        fluid_settings_setint(settings, "audio.periods", 4);
        fluid_settings_setstr(settings, "audio.driver", "pulseaudio");
        fluid_synth_t* synth = new_fluid_synth(settings);
        synth_ms[round] = Ms(Clock::now() - at);
        at = Clock::now();
        fluid_synth_sfload(synth, kSoundfont, 1);
        soundfont_ms[round] = Ms(Clock::now() - at);
        at = Clock::now();
        fluid_audio_driver_t* driver = new_fluid_audio_driver(settings, synth);
        output_ms[round] = Ms(Clock::now() - at);
        delete_fluid_audio_driver(driver);
        delete_fluid_synth(synth);
        delete_fluid_settings(settings);
    }
    std::printf(
        "%-11s first start's parts, first in a process / again: synthesizer %.1f / %.1f ms, "
        "soundfont %.1f / %.1f ms, output stream %.1f / %.1f ms\n",
        name, synth_ms[0], synth_ms[1], soundfont_ms[0], soundfont_ms[1], output_ms[0],
        output_ms[1]);
    std::fflush(stdout);
    return 0;
}

// Runs `job` in a fresh child process, so that each first start is the first in its process.
bool InChild(const std::function<int()>& job) {
    std::fflush(stdout);
    const pid_t pid = fork();
    if (pid == 0) {
        std::_Exit(job());
    }
    int status = 0;
    return pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status) &&
           WEXITSTATUS(status) == 0;
}

}  // namespace

int main() {
    for (int level : {FLUID_ERR, FLUID_WARN, FLUID_INFO, FLUID_DBG}) {
        fluid_set_log_function(level, nullptr, nullptr);
    }
    const brindal::testing::TempFolder folder;
    const std::string file = folder.Write("piece.mid", Piece());
    std::printf(
        "Time from the click to the first sound at the sink; later starts: median (range) "
        "of %d\n",
        kLaterStarts);
    std::printf("%-11s %-22s %11s %11s %18s %7s\n", "server", "start", "first", "later", "",
                "/floor");
    bool ok = InChild([&] { return BenchOn<PulseServer>("PulseAudio", file); });
    ok = InChild([&] { return BenchOn<PipeWireServer>("PipeWire", file); }) && ok;
    ok = InChild([] { return FirstStartParts<PulseServer>("PulseAudio"); }) && ok;
    ok = InChild([] { return FirstStartParts<PipeWireServer>("PipeWire"); }) && ok;
    return ok ? 0 : 1;
}

#include "playback/fluidsynth/fluidsynth_service.h"

#include <fcntl.h>
#include <fluidsynth.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <thread>
#include <utility>

#include "playback/fluidsynth/output_limiter.h"
#include "playback/midi_duration.h"

namespace brindal::playback {
namespace {

using namespace std::chrono_literals;

// FluidSynth's default gain of 0.2 plays General MIDI files far softer than other players do;
// this level brings ordinary pieces close to them and leaves dense ones headroom.
constexpr double kGain = 0.6;
// Small blocks keep a start quick; four of them are enough against dropouts on a busy machine.
constexpr int kPeriodFrames = 256;
constexpr int kPeriods = 4;
// A stop fades out over about 6 ms and then sends one output buffer of silence, so that the
// stream closes on silence rather than cutting a waveform off.
constexpr int kFadeFrames = 256;
constexpr int kFlushFrames = kPeriodFrames * kPeriods;
// How long a stop waits for the fade at most, should the audio thread stall.
constexpr auto kStopDeadline = 250ms;

// Where distributions put their default General MIDI soundfont, after the library's own idea.
constexpr const char* kSoundfontPlaces[] = {
    "/usr/share/sounds/sf2/default-GM.sf2", "/usr/share/sounds/sf3/default-GM.sf3",
    "/usr/share/soundfonts/default.sf2",    "/usr/share/soundfonts/FluidR3_GM.sf2",
    "/usr/share/sounds/sf2/FluidR3_GM.sf2", "/usr/share/sounds/sf2/TimGM6mb.sf2",
    "/usr/share/soundfonts/default-GM.sf2",
};

// Outputs tried first when the caller names none: the desktop's sound server (PipeWire serves
// it too), then the kernel's. "file" is no sound output: it writes a file.
constexpr const char* kPreferredDrivers[] = {"pulseaudio", "alsa"};
constexpr const char* kNoOutputDriver = "file";

// One playback's sound stream, shared with the library's audio thread.
struct Output {
    enum Phase : int { kWaiting, kPlaying, kFading, kFlushing, kDone };

    Output(fluid_synth_t* s, double sample_rate, const std::function<void()>* on_first_sound)
        : synth(s), first_sound(on_first_sound), limiter(sample_rate) {}

    fluid_synth_t* synth;
    const std::function<void()>* first_sound;
    std::atomic<int> phase{kWaiting};
    // Frames rendered while playing: the playing clock.
    std::atomic<std::int64_t> played{0};
    // Touched by the audio thread only.
    OutputLimiter limiter;
    int fade_left = kFadeFrames;
    int flush_left = kFlushFrames;
    bool heard = false;
};

void Synthesize(Output& output, int len, int nfx, float* fx[], int nout, float* out[]) {
    if (nfx == 0 && nout >= 2) {
        // Without separate effect buffers the reverb and chorus are mixed into the dry ones.
        float* mixed[4] = {out[0], out[1], out[0], out[1]};
        fluid_synth_process(output.synth, len, 4, mixed, nout, out);
    } else {
        fluid_synth_process(output.synth, len, nfx, fx, nout, out);
    }
    output.limiter.Process(len, nout, out);
}

bool Audible(int len, int nout, float* out[]) {
    for (int c = 0; c < nout; ++c) {
        if (std::any_of(out[c], out[c] + len, [](float s) { return s != 0.0f; })) {
            return true;
        }
    }
    return false;
}

void FadeOut(Output& output, int len, int nout, float* out[]) {
    for (int i = 0; i < len; ++i) {
        const float gain = static_cast<float>(std::max(output.fade_left, 0)) / kFadeFrames;
        for (int c = 0; c < nout; ++c) {
            out[c][i] *= gain;
        }
        --output.fade_left;
    }
}

// The audio thread's callback; the driver hands it zeroed buffers.
int RenderBlock(void* data, int len, int nfx, float* fx[], int nout, float* out[]) {
    Output& output = *static_cast<Output*>(data);
    switch (output.phase.load(std::memory_order_acquire)) {
        case Output::kPlaying:
            Synthesize(output, len, nfx, fx, nout, out);
            output.played.fetch_add(len, std::memory_order_relaxed);
            if (!output.heard && Audible(len, nout, out)) {
                output.heard = true;
                if (*output.first_sound) {
                    (*output.first_sound)();
                }
            }
            break;
        case Output::kFading:
            Synthesize(output, len, nfx, fx, nout, out);
            FadeOut(output, len, nout, out);
            if (output.fade_left <= 0) {
                output.phase.store(Output::kFlushing, std::memory_order_release);
            }
            break;
        case Output::kFlushing:
            output.flush_left -= len;
            if (output.flush_left <= 0) {
                output.phase.store(Output::kDone, std::memory_order_release);
            }
            break;
        default:
            break;
    }
    return FLUID_OK;
}

// Far above any real MIDI file (the largest pieces in the wild are a few megabytes), and small
// enough that a huge or sparse file named .mid cannot make the player take gigabytes.
constexpr off_t kLargestPlayableFile = 64 * 1024 * 1024;

// Closes the descriptor it was given when it goes.
class ReadOnlyFile {
  public:
    explicit ReadOnlyFile(int fd) : fd_(fd) {}
    ~ReadOnlyFile() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    ReadOnlyFile(const ReadOnlyFile&) = delete;
    ReadOnlyFile& operator=(const ReadOnlyFile&) = delete;
    int fd() const { return fd_; }

  private:
    int fd_;
};

// Reads the file through one descriptor, so what is checked is what is read: a FIFO, device or
// folder put in its place after a check can neither hang the open nor feed an endless read.
std::vector<std::uint8_t> ReadWholeFile(const std::filesystem::path& file) {
    if (file.empty()) {
        throw PlaybackError(PlaybackFailure::NotPlayable);
    }
    // Non-blocking only for the open: a FIFO without a writer would block it.
    const ReadOnlyFile in(::open(file.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC));
    struct stat info {};
    if (in.fd() < 0 || ::fstat(in.fd(), &info) != 0 || !S_ISREG(info.st_mode) ||
        info.st_size > kLargestPlayableFile) {
        throw PlaybackError(PlaybackFailure::NotPlayable);
    }
    const int flags = ::fcntl(in.fd(), F_GETFL);
    if (flags < 0 || ::fcntl(in.fd(), F_SETFL, flags & ~O_NONBLOCK) != 0) {
        throw PlaybackError(PlaybackFailure::NotPlayable);
    }
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(info.st_size));
    std::size_t filled = 0;
    while (filled < bytes.size()) {
        const ssize_t count = ::read(in.fd(), bytes.data() + filled, bytes.size() - filled);
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count <= 0) {
            // Unreadable, or cut shorter while being read: not the file that was measured.
            throw PlaybackError(PlaybackFailure::NotPlayable);
        }
        filled += static_cast<std::size_t>(count);
    }
    return bytes;
}

void AddOption(void* data, const char* /*name*/, const char* option) {
    static_cast<std::vector<std::string>*>(data)->emplace_back(option);
}

bool Contains(const std::vector<std::string>& names, const std::string& name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

class FluidSynthGraph;

}  // namespace

// The synthesizer and its soundfont, made once and shared by the graphs one after the other.
class FluidSynthEngine {
  public:
    explicit FluidSynthEngine(FluidSynthSetup setup) : setup_(std::move(setup)) {}
    ~FluidSynthEngine() {
        delete_fluid_synth(synth_);
        delete_fluid_settings(settings_);
    }
    FluidSynthEngine(const FluidSynthEngine&) = delete;
    FluidSynthEngine& operator=(const FluidSynthEngine&) = delete;

    // Makes the synthesizer and loads the soundfont the first time; a soundfont that could not
    // be loaded is looked for again at the next start.
    fluid_synth_t* LoadedSynth();
    fluid_audio_driver_t* OpenOutput(Output& output);
    double SampleRate() const;
    const std::function<void()>* FirstSound() const { return &setup_.first_sound; }

    // Only one graph plays at a time: the one that renders last takes the synthesizer over.
    void TakeOver(FluidSynthGraph* graph);
    void Leave(const FluidSynthGraph* graph) {
        if (owner_ == graph) {
            owner_ = nullptr;
        }
    }

  private:
    std::vector<std::string> SoundfontCandidates() const;
    std::vector<std::string> DriverOrder() const;

    FluidSynthSetup setup_;
    fluid_settings_t* settings_ = nullptr;
    fluid_synth_t* synth_ = nullptr;
    bool soundfont_loaded_ = false;
    std::string working_driver_;
    FluidSynthGraph* owner_ = nullptr;
};

fluid_synth_t* FluidSynthEngine::LoadedSynth() {
    if (synth_ == nullptr) {
        // The program shows no log: the library's complaints about outputs it could not open
        // become the quiet failure of a start.
        for (int level : {FLUID_ERR, FLUID_WARN, FLUID_INFO, FLUID_DBG}) {
            fluid_set_log_function(level, nullptr, nullptr);
        }
        settings_ = new_fluid_settings();
        fluid_settings_setnum(settings_, "synth.gain", kGain);
        fluid_settings_setint(settings_, "audio.period-size", kPeriodFrames);
        fluid_settings_setint(settings_, "audio.periods", kPeriods);
        synth_ = new_fluid_synth(settings_);
        if (synth_ == nullptr) {
            throw PlaybackError(PlaybackFailure::NoSoundOutput);
        }
    }
    if (!soundfont_loaded_) {
        for (const std::string& candidate : SoundfontCandidates()) {
            if (fluid_is_soundfont(candidate.c_str()) &&
                fluid_synth_sfload(synth_, candidate.c_str(), 1) != FLUID_FAILED) {
                soundfont_loaded_ = true;
                break;
            }
        }
        if (!soundfont_loaded_) {
            throw PlaybackError(PlaybackFailure::NoSoundfont);
        }
    }
    return synth_;
}

std::vector<std::string> FluidSynthEngine::SoundfontCandidates() const {
    if (!setup_.soundfont.empty()) {
        return {setup_.soundfont.string()};
    }
    std::vector<std::string> candidates;
    char* named = nullptr;
    if (fluid_settings_dupstr(settings_, "synth.default-soundfont", &named) == FLUID_OK &&
        named != nullptr) {
        candidates.emplace_back(named);
        fluid_free(named);
    }
    candidates.insert(candidates.end(), std::begin(kSoundfontPlaces), std::end(kSoundfontPlaces));
    return candidates;
}

std::vector<std::string> FluidSynthEngine::DriverOrder() const {
    std::vector<std::string> offered;
    fluid_settings_foreach_option(settings_, "audio.driver", &offered, AddOption);

    std::vector<std::string> wanted = setup_.drivers;
    if (wanted.empty()) {
        wanted.assign(std::begin(kPreferredDrivers), std::end(kPreferredDrivers));
        for (const std::string& name : offered) {
            if (name != kNoOutputDriver && !Contains(wanted, name)) {
                wanted.push_back(name);
            }
        }
    }
    std::vector<std::string> order;
    // The output that worked last time is tried first, sparing the others' failures.
    if (Contains(wanted, working_driver_)) {
        order.push_back(working_driver_);
    }
    for (const std::string& name : wanted) {
        if (Contains(offered, name) && !Contains(order, name)) {
            order.push_back(name);
        }
    }
    return order;
}

fluid_audio_driver_t* FluidSynthEngine::OpenOutput(Output& output) {
    for (const std::string& name : DriverOrder()) {
        fluid_settings_setstr(settings_, "audio.driver", name.c_str());
        if (fluid_audio_driver_t* driver =
                new_fluid_audio_driver2(settings_, RenderBlock, &output)) {
            working_driver_ = name;
            return driver;
        }
    }
    throw PlaybackError(PlaybackFailure::NoSoundOutput);
}

double FluidSynthEngine::SampleRate() const {
    double rate = 44100.0;
    fluid_settings_getnum(settings_, "synth.sample-rate", &rate);
    return rate;
}

namespace {

class FluidSynthGraph final : public MediaGraph {
  public:
    explicit FluidSynthGraph(std::shared_ptr<FluidSynthEngine> engine)
        : engine_(std::move(engine)) {}
    ~FluidSynthGraph() override { Release(); }
    FluidSynthGraph(const FluidSynthGraph&) = delete;
    FluidSynthGraph& operator=(const FluidSynthGraph&) = delete;

    void RenderFile(const std::filesystem::path& file) override;
    void Run() override;
    void Stop() override;
    double Duration() const override { return duration_; }
    double CurrentPosition() const override;

    // Silences the graph and gives the synthesizer back.
    void Release();

  private:
    void Prepare(const std::vector<std::uint8_t>& image);

    std::shared_ptr<FluidSynthEngine> engine_;
    fluid_synth_t* synth_ = nullptr;
    fluid_player_t* player_ = nullptr;
    fluid_audio_driver_t* driver_ = nullptr;
    std::unique_ptr<Output> output_;
    double duration_ = 0.0;
    double rate_ = 44100.0;
};

void FluidSynthGraph::RenderFile(const std::filesystem::path& file) {
    Release();
    output_.reset();
    duration_ = 0.0;

    const std::vector<std::uint8_t> bytes = ReadWholeFile(file);
    const MidiTiming timing = ReadMidiTiming(bytes);
    // The library cannot play SMPTE-timed files, so they are not offered to it.
    // The bytes read are all that is judged: the file is not opened again by its name.
    if (!timing.is_midi || timing.smpte || timing.tracks.empty()) {
        throw PlaybackError(PlaybackFailure::NotPlayable);
    }
    synth_ = engine_->LoadedSynth();
    rate_ = engine_->SampleRate();
    engine_->TakeOver(this);
    try {
        // The library is given the file as it was read, cleaned of any damage, so that it
        // plays exactly what the duration was measured on.
        Prepare(PlayableImage(bytes, timing));
    } catch (...) {
        Release();
        throw;
    }
    duration_ = timing.seconds;
}

void FluidSynthGraph::Prepare(const std::vector<std::uint8_t>& image) {
    player_ = new_fluid_player(synth_);
    if (player_ == nullptr ||
        fluid_player_add_mem(player_, image.data(), image.size()) != FLUID_OK) {
        throw PlaybackError(PlaybackFailure::NotPlayable);
    }
    output_ = std::make_unique<Output>(synth_, rate_, engine_->FirstSound());
    // The stream opens here, silent until Run, so that a missing output fails the render.
    driver_ = engine_->OpenOutput(*output_);
}

void FluidSynthGraph::Run() {
    if (driver_ == nullptr || output_->phase.load() != Output::kWaiting) {
        throw PlaybackError(PlaybackFailure::NotPlayable);
    }
    // The audio thread leaves the synthesizer alone until the phase says it plays.
    fluid_player_play(player_);
    output_->phase.store(Output::kPlaying, std::memory_order_release);
}

void FluidSynthGraph::Stop() {
    if (driver_ == nullptr) {
        return;
    }
    int playing = Output::kPlaying;
    if (output_->phase.compare_exchange_strong(playing, Output::kFading)) {
        const auto deadline = std::chrono::steady_clock::now() + kStopDeadline;
        while (output_->phase.load(std::memory_order_acquire) != Output::kDone &&
               std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(1ms);
        }
    }
    // Joins the audio thread, which is then no longer inside the synthesizer.
    delete_fluid_audio_driver(driver_);
    driver_ = nullptr;
    output_->phase.store(Output::kDone);
    fluid_player_stop(player_);
    fluid_synth_all_sounds_off(synth_, -1);
    fluid_synth_system_reset(synth_);
}

double FluidSynthGraph::CurrentPosition() const {
    if (!output_) {
        return 0.0;
    }
    return static_cast<double>(output_->played.load(std::memory_order_relaxed)) / rate_;
}

void FluidSynthGraph::Release() {
    Stop();
    if (player_ != nullptr) {
        // Safe only now that no audio thread renders the synthesizer.
        delete_fluid_player(player_);
        player_ = nullptr;
    }
    engine_->Leave(this);
}

}  // namespace

void FluidSynthEngine::TakeOver(FluidSynthGraph* graph) {
    if (owner_ != nullptr && owner_ != graph) {
        owner_->Release();
    }
    owner_ = graph;
}

FluidSynthService::FluidSynthService() : FluidSynthService(FluidSynthSetup{}) {}

FluidSynthService::FluidSynthService(FluidSynthSetup setup)
    : engine_(std::make_shared<FluidSynthEngine>(std::move(setup))) {}

FluidSynthService::~FluidSynthService() = default;

std::unique_ptr<MediaGraph> FluidSynthService::CreateGraph() {
    return std::make_unique<FluidSynthGraph>(engine_);
}

std::unique_ptr<MediaService> MakeFluidSynthService() {
    return std::make_unique<FluidSynthService>();
}

}  // namespace brindal::playback

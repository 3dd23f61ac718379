#include "playback/fluidsynth/graph.h"

#include <chrono>
#include <thread>
#include <utility>

#include "playback/fluidsynth/file_reading.h"
#include "playback/playable_midi.h"

namespace brindal::playback {
namespace {

using namespace std::chrono_literals;

// How long a stop waits for the fade at most, and how long the audio thread may go without a
// block before the fade is no longer waited for: blocks come every 6 ms, and a thread held by a
// stalled server gives none.
constexpr auto kStopDeadline = 250ms;
constexpr auto kStalledAfter = 50ms;

// How much sooner than its measured length a piece the library gave up on has ended at least.
constexpr double kEarliestEnd = 1.0;

}  // namespace

FluidSynthGraph::FluidSynthGraph(std::shared_ptr<FluidSynthEngine> engine)
    : engine_(std::move(engine)) {}

FluidSynthGraph::~FluidSynthGraph() {
    Release();
}

void FluidSynthGraph::RenderFile(const std::filesystem::path& file, ReadyBy ready_by) {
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
        Prepare(PlayableImage(bytes, timing), ready_by);
    } catch (...) {
        Release();
        throw;
    }
    duration_ = timing.seconds;
}

void FluidSynthGraph::Prepare(const std::vector<std::uint8_t>& image, ReadyBy ready_by) {
    player_ = new_fluid_player(synth_);
    if (player_ == nullptr ||
        fluid_player_add_mem(player_, image.data(), image.size()) != FLUID_OK) {
        throw PlaybackError(PlaybackFailure::NotPlayable);
    }
    output_ = std::make_shared<Output>(synth_, rate_, engine_->FirstSound());
    // The stream opens here, silent until Run, so that a missing output fails the render.
    stream_ = engine_->OpenOutput(output_, ready_by);
}

void FluidSynthGraph::Run() {
    if (!stream_ || output_->phase.load() != Output::kWaiting) {
        throw PlaybackError(PlaybackFailure::NotPlayable);
    }
    // The audio thread leaves the synthesizer alone until the phase says it plays.
    fluid_player_play(player_);
    output_->phase.store(Output::kPlaying, std::memory_order_release);
}

void FluidSynthGraph::Stop() {
    if (!stream_) {
        return;
    }
    int playing = Output::kPlaying;
    if (output_->phase.compare_exchange_strong(playing, Output::kFading)) {
        const auto now = [] { return std::chrono::steady_clock::now(); };
        const auto deadline = now() + kStopDeadline;
        auto callbacks = output_->callbacks.load(std::memory_order_relaxed);
        auto last_block = now();
        while (output_->phase.load() != Output::kDone && now() < deadline &&
               now() - last_block < kStalledAfter) {
            std::this_thread::sleep_for(1ms);
            if (const auto seen = output_->callbacks.load(std::memory_order_relaxed);
                seen != callbacks) {
                callbacks = seen;
                last_block = now();
            }
        }
    }
    // From here on the audio thread stays out of the synthesizer, even if it is held.
    Silence(*output_);
    stream_.reset();
    fluid_player_stop(player_);
    engine_->ClearSynth();
}

double FluidSynthGraph::CurrentPosition() const {
    if (!output_) {
        return 0.0;
    }
    const double position =
        static_cast<double>(output_->played.load(std::memory_order_relaxed)) / rate_;
    // The library loads the piece at its first block and, should that fail (for want of memory),
    // is done at once with no track loaded and plays silence. Once it is done the audio thread
    // no longer touches the tracks, so they may be looked at from here.
    if (player_ != nullptr && output_->phase.load() == Output::kPlaying &&
        fluid_player_get_status(player_) == FLUID_PLAYER_DONE &&
        fluid_player_get_total_ticks(player_) == 0 && position < duration_ - kEarliestEnd) {
        throw PlaybackError(PlaybackFailure::NotLoaded);
    }
    return position;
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

}  // namespace brindal::playback

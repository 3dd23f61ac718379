#include "playback/fluidsynth/engine.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <utility>

#include "playback/fluidsynth/graph.h"
#include "playback/fluidsynth/output_choice.h"
#include "playback/fluidsynth/soundfont_places.h"
#include "playback/fluidsynth/thread_room.h"

namespace brindal::playback {
namespace {

// FluidSynth's default gain of 0.2 plays General MIDI files far softer than other players do;
// this level brings ordinary pieces close to them and leaves dense ones headroom.
constexpr double kGain = 0.6;

}  // namespace

FluidSynthEngine::FluidSynthEngine(FluidSynthSetup setup) : setup_(std::move(setup)) {}

FluidSynthEngine::~FluidSynthEngine() {
    delete_fluid_synth(synth_);
    delete_fluid_settings(settings_);
}

fluid_synth_t* FluidSynthEngine::LoadedSynth() {
    if (synth_ == nullptr) {
        // The program shows no log: the library's complaints about outputs it could not open
        // become the quiet failure of a start.
        for (int level : {FLUID_PANIC, FLUID_ERR, FLUID_WARN, FLUID_INFO, FLUID_DBG}) {
            fluid_set_log_function(level, nullptr, nullptr);
        }
        settings_ = new_fluid_settings();
        PrepareOutputs(settings_);
        fluid_settings_setnum(settings_, "synth.gain", kGain);
        fluid_settings_setint(settings_, "audio.period-size", kPeriodFrames);
        fluid_settings_setint(settings_, "audio.periods", kPeriods);
        synth_ = new_fluid_synth(settings_);
        if (synth_ == nullptr) {
            // The next start makes new settings, so these go now.
            delete_fluid_settings(settings_);
            settings_ = nullptr;
            throw PlaybackError(PlaybackFailure::NoSoundOutput);
        }
    }
    if (!soundfont_loaded_) {
        for (const std::string& candidate : SoundfontCandidates()) {
            if (!fluid_is_soundfont(candidate.c_str())) {
                continue;
            }
            if (!BoundLoadingThreads(candidate)) {
                throw PlaybackError(PlaybackFailure::OutOfMemory);
            }
            if (fluid_synth_sfload(synth_, candidate.c_str(), 1) != FLUID_FAILED) {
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
    std::string library_default;
    char* named = nullptr;
    if (fluid_settings_dupstr(settings_, "synth.default-soundfont", &named) == FLUID_OK &&
        named != nullptr) {
        library_default = named;
        fluid_free(named);
    }
    return SoundfontPlaces(library_default);
}

std::unique_ptr<OutputStream> FluidSynthEngine::OpenOutput(std::shared_ptr<Output> output,
                                                           ReadyBy ready_by) {
    auto stream =
        OutputStream::Open(settings_, setup_.drivers, working_driver_, std::move(output), ready_by);
    working_driver_ = stream->Driver();
    return stream;
}

double FluidSynthEngine::SampleRate() const {
    double rate = 44100.0;
    fluid_settings_getnum(settings_, "synth.sample-rate", &rate);
    return rate;
}

void FluidSynthEngine::ClearSynth() {
    // The reset cuts every voice, resets every channel and empties the reverb and chorus, but
    // the library carries it out at its next render, which must not be the next graph's first
    // block: it is rendered away here, after the stream has closed. Even reset, the reverb gives
    // out a faint trace (near -70 dBFS) for about a second, so rendering goes on until a quarter
    // of a second has stayed below -100 dBFS: some 850 blocks, 5 to 10 ms of work.
    constexpr int kQuietBlocks = 175;  // 64 frames each: a quarter of a second at 44.1 kHz
    constexpr int kMostBlocks = 2100;  // three seconds, against a library that never falls silent
    fluid_synth_system_reset(synth_);
    int quiet = 0;
    for (int block = 0; block < kMostBlocks && quiet < kQuietBlocks; ++block) {
        quiet = RenderIntoNothing() ? quiet + 1 : 0;
    }
}

bool FluidSynthEngine::RenderIntoNothing() {
    constexpr int kBlock = 64;
    constexpr float kSilence = 1e-5f;  // -100 dBFS
    float left[kBlock];
    float right[kBlock];
    fluid_synth_write_float(synth_, kBlock, left, 0, 1, right, 0, 1);
    const auto silent = [](const float* samples) {
        return std::all_of(samples, samples + kBlock,
                           [](float s) { return std::fabs(s) < kSilence; });
    };
    return fluid_synth_get_active_voice_count(synth_) == 0 && silent(left) && silent(right);
}

void FluidSynthEngine::TakeOver(FluidSynthGraph* graph) {
    if (owner_ != nullptr && owner_ != graph) {
        owner_->Release();
    }
    owner_ = graph;
}

void FluidSynthEngine::Leave(const FluidSynthGraph* graph) {
    if (owner_ == graph) {
        owner_ = nullptr;
    }
}

}  // namespace brindal::playback

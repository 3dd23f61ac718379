#pragma once

#include <fluidsynth.h>

#include <atomic>
#include <cstdint>
#include <functional>

#include "playback/fluidsynth/fade.h"
#include "playback/fluidsynth/output_limiter.h"

namespace brindal::playback {

// Small blocks keep a start quick; four of them are enough against dropouts on a busy machine.
inline constexpr int kPeriodFrames = 256;
inline constexpr int kPeriods = 4;

// One playback's sound stream, shared with the library's audio thread.
struct Output {
    enum Phase : int { kWaiting, kPlaying, kFading, kFlushing, kDone };

    // After the fade, one output buffer of silence goes out, so that the stream closes on
    // silence rather than cutting a waveform off.
    static constexpr int kFlushFrames = kPeriodFrames * kPeriods;

    Output(fluid_synth_t* s, double sample_rate, const std::function<void()>* on_first_sound)
        : synth(s), first_sound(on_first_sound), limiter(sample_rate) {}

    fluid_synth_t* synth;
    const std::function<void()>* first_sound;
    std::atomic<int> phase{kWaiting};
    // Set while the callback runs; with Silence, a handshake that needs no lock on the audio
    // thread.
    std::atomic<bool> in_callback{false};
    // Callbacks so far, in any phase: shows whether the audio thread still runs.
    std::atomic<std::int64_t> callbacks{0};
    // Frames rendered while playing: the playing clock.
    std::atomic<std::int64_t> played{0};
    // Touched by the audio thread only.
    OutputLimiter limiter;
    int fade_left = kFadeFrames;
    int flush_left = kFlushFrames;
    bool heard = false;
};

// Leaves the Output done and returns once no callback can be inside the synthesizer: after it,
// the audio thread never renders again, whether or not it is held in a write to the server.
void Silence(Output& output);

// The audio thread's callback, given to the library's driver with an Output as its data. It
// renders the synthesizer only while the phase says it plays or fades.
int RenderBlock(void* data, int len, int nfx, float* fx[], int nout, float* out[]);

}  // namespace brindal::playback

#include "playback/fluidsynth/audio_callback.h"

#include <algorithm>
#include <thread>

namespace brindal::playback {
namespace {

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

void RenderPhase(Output& output, int len, int nfx, float* fx[], int nout, float* out[]) {
    int phase = output.phase.load();
    switch (phase) {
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
            FadeOut(output.fade_left, len, nout, out);
            if (output.fade_left <= 0) {
                output.phase.compare_exchange_strong(phase, Output::kFlushing);
            }
            break;
        case Output::kFlushing:
            output.flush_left -= len;
            if (output.flush_left <= 0) {
                output.phase.compare_exchange_strong(phase, Output::kDone);
            }
            break;
        default:
            break;
    }
}

}  // namespace

void Silence(Output& output) {
    // Sequentially consistent on both sides: either the callback sees kDone, or this sees the
    // callback inside and waits the few microseconds of one block.
    output.phase.store(Output::kDone);
    while (output.in_callback.load()) {
        std::this_thread::yield();
    }
}

// The audio thread's callback; the driver hands it zeroed buffers.
int RenderBlock(void* data, int len, int nfx, float* fx[], int nout, float* out[]) {
    Output& output = *static_cast<Output*>(data);
    output.callbacks.fetch_add(1, std::memory_order_relaxed);
    output.in_callback.store(true);
    RenderPhase(output, len, nfx, fx, nout, out);
    output.in_callback.store(false);
    return FLUID_OK;
}

}  // namespace brindal::playback

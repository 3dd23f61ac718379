/*
 * Ramps samples linearly to silence, continuing across calls through the caller's counter.
 */
#include "playback/fluidsynth/fade.h"

#include <algorithm>

namespace brindal::playback {

void FadeOut(int& fade_left, int len, int nout, float* out[]) {
    for (int i = 0; i < len; ++i) {
        // At 64 left the gain is 0.25; unclamped, negative counts would bring back inverted sound.
        const float gain = static_cast<float>(std::max(fade_left, 0)) / kFadeFrames;
        for (int c = 0; c < nout; ++c) {
            out[c][i] *= gain;
        }
        --fade_left;
    }
}

}  // namespace brindal::playback

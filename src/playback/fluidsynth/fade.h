#pragma once

namespace brindal::playback {

// A stop fades out over about 6 ms at 44.1 kHz.
inline constexpr int kFadeFrames = 256;

// Applies the next `len` frames of the fade to the block; `fade_left` counts the fade's frames
// still to go and may run below zero, where the block is silent.
void FadeOut(int& fade_left, int len, int nout, float* out[]);

}  // namespace brindal::playback

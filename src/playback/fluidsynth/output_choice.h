#pragma once

#include <fluidsynth.h>

#include <string>
#include <vector>

#include "playback/fluidsynth/audio_callback.h"

namespace brindal::playback {

// Readies the sound libraries before the first stream: the stream shows in the desktop's mixer
// as Brindal's music, and the libraries keep their complaints off the program's standard error
// (a failed start says why on the tooltip instead).
void PrepareOutputs(fluid_settings_t* settings);

// Sets what the library's outputs read of the settings that one stream is opened with.
void PrepareStreamSettings(fluid_settings_t* settings);

// Opens a stream for `output` on the first of the library's outputs that opens: those `wanted`
// in that order (none wanted: the desktop's sound server, then the kernel's, then whatever else
// the library offers), `working` first if it is among them. Sets `working` to the one that
// opened; throws PlaybackError(NoSoundOutput) when none does.
fluid_audio_driver_t* OpenOutput(fluid_settings_t* settings, const std::vector<std::string>& wanted,
                                 std::string& working, Output& output);

}  // namespace brindal::playback

#pragma once

#include <fluidsynth.h>

#include <string>
#include <vector>

#include "playback/fluidsynth/audio_callback.h"

namespace brindal::playback {

// Opens a stream for `output` on the first of the library's outputs that opens: those `wanted`
// in that order (none wanted: the desktop's sound server, then the kernel's, then whatever else
// the library offers), `working` first if it is among them. Sets `working` to the one that
// opened; throws PlaybackError(NoSoundOutput) when none does.
fluid_audio_driver_t* OpenOutput(fluid_settings_t* settings, const std::vector<std::string>& wanted,
                                 std::string& working, Output& output);

}  // namespace brindal::playback

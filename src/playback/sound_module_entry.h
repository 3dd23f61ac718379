#pragma once

#include "playback/media_service.h"

// The one symbol the sound module exports: it makes the module's media service and hands it
// over to the caller, which deletes it. The module is never unloaded while the program runs.
extern "C" brindal::playback::MediaService* brindal_create_sound_service();

namespace brindal::playback {
inline constexpr char kSoundModuleEntry[] = "brindal_create_sound_service";
using SoundModuleEntry = MediaService* (*)();
}  // namespace brindal::playback

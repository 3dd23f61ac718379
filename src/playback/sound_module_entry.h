#pragma once

#include "playback/media_service.h"

// The seam between the program and its sound module, brindal_sound.so (brindal_sound.dll on
// Windows), which the program loads at the first playback. Both sides are built with hidden
// symbols: the module exports this entry and nothing else, and all that crosses is declared in
// playback/media_service.h, built into both from the same source. A module left from another build
// may have been made against other declarations, so the entry is asked for a service with the
// program's version of the seam and makes one only when its own version is the same.

namespace brindal::playback {

// Raise it whenever anything declared in playback/media_service.h, or the entry, changes.
inline constexpr int kSoundModuleVersion = 4;

inline constexpr char kSoundModuleEntry[] = "brindal_sound_module";
// The one entry of the modules that the first builds left, before the seam had a version.
inline constexpr char kFirstSoundModuleEntry[] = "brindal_create_sound_service";
using SoundModuleEntry = int (*)(int version, MediaService** service);

}  // namespace brindal::playback

// Returns the module's version of the seam. When `version` is the same, it also makes the
// module's media service and puts it in `*service`; the caller deletes it. Any other version
// makes nothing. The module is never unloaded while anything it made lives.
extern "C" int brindal_sound_module(int version, brindal::playback::MediaService** service);

// A sound module as an older or newer build would leave it: the entry is there, but its version
// of the seam is another, so it makes nothing.
#include "playback/sound_module_entry.h"

extern "C" __attribute__((visibility("default"))) int brindal_sound_module(
    int /*version*/, brindal::playback::MediaService** /*service*/) {
    return brindal::playback::kSoundModuleVersion + 1;
}

// The entry point of the sound module. The program loads the module, and with it libfluidsynth
// and the many libraries that it links, only when the first playback starts, so that none of
// them is loaded while the window opens.
#include "playback/fluidsynth/fluidsynth_service.h"
#include "playback/sound_module_entry.h"

extern "C" __attribute__((visibility("default"))) brindal::playback::MediaService*
brindal_create_sound_service() {
    return brindal::playback::MakeFluidSynthService().release();
}

// The entry point of the sound module. The program loads the module, and with it libfluidsynth
// and the many libraries that it links, only when the first playback starts, so that none of
// them is loaded while the window opens.
#include "playback/fluidsynth/fluidsynth_service.h"
#include "playback/sound_module_entry.h"

// The one symbol the module offers the program, in each system's spelling.
#ifdef _WIN32
#define BRINDAL_MODULE_EXPORT __declspec(dllexport)
#else
#define BRINDAL_MODULE_EXPORT __attribute__((visibility("default")))
#endif

extern "C" BRINDAL_MODULE_EXPORT int brindal_sound_module(
    int version, brindal::playback::MediaService** service) {
    using brindal::playback::kSoundModuleVersion;
    if (version == kSoundModuleVersion && service != nullptr) {
        *service = brindal::playback::MakeFluidSynthService().release();
    }
    return kSoundModuleVersion;
}

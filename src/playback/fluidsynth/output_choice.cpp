#include "playback/fluidsynth/output_choice.h"

#include <algorithm>
#include <iterator>

#include "playback/media_service.h"

namespace brindal::playback {
namespace {

// Outputs tried first when the caller names none: the desktop's sound server (PipeWire serves
// it too), then the kernel's. "file" is no sound output: it writes a file.
constexpr const char* kPreferredDrivers[] = {"pulseaudio", "alsa"};
constexpr const char* kNoOutputDriver = "file";

void AddOption(void* data, const char* /*name*/, const char* option) {
    static_cast<std::vector<std::string>*>(data)->emplace_back(option);
}

bool Contains(const std::vector<std::string>& names, const std::string& name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

std::vector<std::string> DriverOrder(fluid_settings_t* settings,
                                     const std::vector<std::string>& asked,
                                     const std::string& working) {
    std::vector<std::string> offered;
    fluid_settings_foreach_option(settings, "audio.driver", &offered, AddOption);

    std::vector<std::string> wanted = asked;
    if (wanted.empty()) {
        wanted.assign(std::begin(kPreferredDrivers), std::end(kPreferredDrivers));
        for (const std::string& name : offered) {
            if (name != kNoOutputDriver && !Contains(wanted, name)) {
                wanted.push_back(name);
            }
        }
    }
    std::vector<std::string> order;
    // The output that worked last time is tried first, sparing the others' failures.
    if (Contains(wanted, working)) {
        order.push_back(working);
    }
    for (const std::string& name : wanted) {
        if (Contains(offered, name) && !Contains(order, name)) {
            order.push_back(name);
        }
    }
    return order;
}

}  // namespace

fluid_audio_driver_t* OpenOutput(fluid_settings_t* settings, const std::vector<std::string>& wanted,
                                 std::string& working, Output& output) {
    for (const std::string& name : DriverOrder(settings, wanted, working)) {
        fluid_settings_setstr(settings, "audio.driver", name.c_str());
        if (fluid_audio_driver_t* driver =
                new_fluid_audio_driver2(settings, RenderBlock, &output)) {
            working = name;
            return driver;
        }
    }
    throw PlaybackError(PlaybackFailure::NoSoundOutput);
}

}  // namespace brindal::playback

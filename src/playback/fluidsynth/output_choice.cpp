#include "playback/fluidsynth/output_choice.h"

#include <alsa/asoundlib.h>

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <utility>

#include "playback/media_service.h"

namespace brindal::playback {
namespace {

// Outputs tried first when the caller names none: the desktop's sound server (PipeWire serves
// it too), then the kernel's.
constexpr const char* kPreferredDrivers[] = {"pulseaudio", "alsa"};
// Outputs tried only when asked for by name. "file" is no sound output: it writes a file.
// "pipewire" (FluidSynth 2.4) works only once the program has initialised libpipewire itself,
// and fails with libpipewire's errors on standard error otherwise; even then its stream reaches
// the mixer without the program's name, icon and media role, and it starts no sooner than the
// "pulseaudio" output, which PipeWire plays as well.
constexpr const char* kNotByDefault[] = {"file", "pipewire"};

// How a mixer names the stream: the program, and as its icon the id of its desktop file.
constexpr std::pair<const char*, const char*> kStreamIdentity[] = {
    {"application.name", "Brindal"},
    {"application.icon_name", "org.brindal.Brindal"},
};

std::string Environment(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

}  // namespace

std::string StreamIdentityOverride(const std::string& user_properties,
                                   const std::string& user_override) {
    const std::string users = user_properties + " " + user_override;
    std::string ours;
    for (const auto& [key, value] : kStreamIdentity) {
        if (users.find(key) == std::string::npos) {
            ours += std::string(key) + "='" + value + "' ";
        }
    }
    return ours + user_override;
}

namespace {

// libpulse names the client, and so the stream, after what the library calls itself; the
// property list in PULSE_PROP_OVERRIDE, read when a client connects, takes precedence.
void NameTheStream() {
    const std::string identity =
        StreamIdentityOverride(Environment("PULSE_PROP"), Environment("PULSE_PROP_OVERRIDE"));
    setenv("PULSE_PROP_OVERRIDE", identity.c_str(), 1);
}

// ALSA reports every device it fails to open on standard error, eight lines at each start when
// no sound server runs.
void IgnoreAlsaReport(const char* /*file*/, int /*line*/, const char* /*function*/, int /*err*/,
                      const char* /*fmt*/, ...) {}

void AddOption(void* data, const char* /*name*/, const char* option) {
    static_cast<std::vector<std::string>*>(data)->emplace_back(option);
}

bool Contains(const std::vector<std::string>& names, const std::string& name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

bool OnlyByName(const std::string& name) {
    return std::find(std::begin(kNotByDefault), std::end(kNotByDefault), name) !=
           std::end(kNotByDefault);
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
            if (!OnlyByName(name) && !Contains(wanted, name)) {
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

void PrepareOutputs(fluid_settings_t* settings) {
    NameTheStream();
    fluid_settings_setstr(settings, "audio.pulseaudio.media-role", "music");
    snd_lib_error_set_handler(IgnoreAlsaReport);
}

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

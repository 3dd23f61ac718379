#include "playback/fluidsynth/output_choice.h"

#ifdef BRINDAL_WITH_ALSA
#include <alsa/asoundlib.h>
#endif
#ifndef _WIN32
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <utility>

#include "playback/media_service.h"
#include "playback/stream_identity.h"

namespace brindal::playback {
namespace {

#ifdef _WIN32
// Tried first when the caller names none: WASAPI, Windows' own sound interface, on which it
// carries DirectSound and WaveOut, which the library would otherwise try first.
constexpr const char* kPreferredDrivers[] = {"wasapi"};
#else
// Outputs tried first when the caller names none: the desktop's sound server (PipeWire serves
// it too), then the kernel's.
constexpr const char* kPreferredDrivers[] = {"pulseaudio", "alsa"};
#endif
// Outputs tried only when asked for by name. "file" is no sound output: it writes a file.
// "pipewire" (FluidSynth 2.4) works only once the program has initialised libpipewire itself,
// and fails with libpipewire's errors on standard error otherwise; even then its stream reaches
// the mixer without the program's name, icon and media role, and it starts no sooner than the
// "pulseaudio" output, which PipeWire plays as well.
constexpr const char* kNotByDefault[] = {"file", "pipewire"};
// Tried by default only while a JACK server runs: when none does, JACK's library starts one of
// its own (the user's jackd, on the sound card), and even a client that fails to connect writes
// JACK's metadata database under /dev/shm and prints JACK's complaints on standard error.
constexpr char kJack[] = "jack";

#ifdef BRINDAL_WITH_ALSA
// ALSA reports every device it fails to open on standard error, eight lines at each start when
// no sound server runs.
void IgnoreAlsaReport(const char* /*file*/, int /*line*/, const char* /*function*/, int /*err*/,
                      const char* /*fmt*/, ...) {}
#endif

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

#ifdef _WIN32
// The library is built for Windows without a JACK output.
bool JackServerRunning() {
    return false;
}
#else
// Whether something takes connections on the Unix socket at `path`: a socket left behind by a
// server that has ended refuses them.
bool Listening(const std::string& path) {
    sockaddr_un address{};
    if (path.size() >= sizeof(address.sun_path)) {
        return false;
    }
    address.sun_family = AF_UNIX;
    path.copy(address.sun_path, path.size());
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        return false;
    }
    const bool connected =
        ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0;
    ::close(fd);
    return connected;
}

// Whether the JACK server that a client would connect to runs: its request socket, named after
// the server (JACK_DEFAULT_SERVER, or "default") and the user, takes connections. JACK 2 and
// PipeWire's JACK server name it one way (without the user for a server shared among users),
// JACK 1 another.
bool JackServerRunning() {
    const char* named = std::getenv("JACK_DEFAULT_SERVER");
    const std::string server = named != nullptr && *named != '\0' ? named : "default";
    const std::string uid = std::to_string(::getuid());
    return Listening("/dev/shm/jack_" + server + "_" + uid + "_0") ||
           Listening("/dev/shm/jack_" + server + "_0") ||
           Listening("/dev/shm/jack-" + uid + "/" + server + "/jack_0");
}
#endif

bool TriedByDefault(const std::string& name) {
    return !OnlyByName(name) && (name != kJack || JackServerRunning());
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
            if (!Contains(wanted, name) && TriedByDefault(name)) {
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

void PrepareOutputs(fluid_settings_t* /*settings*/) {
    // The program names the stream first thing in main, before any thread, and this then adds
    // nothing. For other users of the service (tests, benchmarks) this is the moment, before the
    // service has started a thread of its own.
    NameTheStream();
#ifdef BRINDAL_WITH_ALSA
    snd_lib_error_set_handler(IgnoreAlsaReport);
#endif
}

void PrepareStreamSettings(fluid_settings_t* settings) {
    // The library would set PULSE_PROP_media.role itself at every open, over the user's own and
    // while other threads run; the role is named with the rest of the stream's identity instead.
    fluid_settings_setstr(settings, "audio.pulseaudio.media-role", "");
    // A JACK client's ports reach the speakers only once connected to them.
    fluid_settings_setint(settings, "audio.jack.autoconnect", 1);
    fluid_settings_setstr(settings, "audio.jack.id", "brindal");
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

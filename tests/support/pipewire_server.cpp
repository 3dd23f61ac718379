#include "tests/support/pipewire_server.h"

#include <stdlib.h>
#include <sys/wait.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <iterator>
#include <ranges>
#include <string_view>
#include <thread>

#include "tests/support/pulse_server.h"

namespace brindal::testing {
namespace {

using namespace std::chrono_literals;

void WriteText(const std::filesystem::path& file, const std::string& text) {
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file) << text;
}

std::string ReadText(const std::filesystem::path& file) {
    std::ifstream in(file);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The session manager's device monitors stay off: on a desktop they would take the real sound
// card, which could then become the default sink instead of the null one. WirePlumber 0.4 reads
// Lua files, 0.5 only its own configuration format; each ignores the other's.
void WriteSessionManagerSetup(const std::filesystem::path& config) {
    WriteText(config / "wireplumber/main.lua.d/60-brindal-no-devices.lua",
              "alsa_monitor.enabled = false\n"
              "v4l2_monitor.enabled = false\n"
              "libcamera_monitor.enabled = false\n");
    WriteText(config / "wireplumber/bluetooth.lua.d/60-brindal-no-devices.lua",
              "bluez_monitor.enabled = false\n");
    WriteText(config / "wireplumber/wireplumber.conf.d/60-brindal-no-devices.conf",
              "wireplumber.profiles = {\n"
              "  main = {\n"
              "    monitor.alsa = disabled\n"
              "    monitor.alsa-midi = disabled\n"
              "    monitor.bluez = disabled\n"
              "    monitor.bluez-midi = disabled\n"
              "    monitor.v4l2 = disabled\n"
              "    monitor.libcamera = disabled\n"
              "  }\n"
              "}\n");
}

// A session bus that starts no service by itself: on a desktop the standard one would start
// the desktop's own services for the stack, such as gvfs, whose FUSE mount in the runtime
// folder then outlives the stack, and the portal's permission store.
void WriteBusSetup(const std::filesystem::path& file, const std::filesystem::path& socket) {
    const std::string listen = "  <listen>unix:path=" + socket.string() + "</listen>\n";
    WriteText(file, "<busconfig>\n  <type>session</type>\n" + listen + R"(  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
)");
}

// What the session manager logs as it enables each of its scripts, device monitors among them.
constexpr std::string_view kScriptEnabled = "enabling plugin 'script:";

bool WaitUntil(const std::function<bool()>& done, const std::function<bool()>& alive,
               std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < deadline) {
        if (done()) {
            return true;
        }
        if (!alive()) {
            return false;
        }
        std::this_thread::sleep_for(20ms);
    }
    return false;
}

}  // namespace

PipeWireServer::PipeWireServer() {
    if (Start()) {
        ready_ = true;
        setenv("PULSE_SERVER", address_.c_str(), 1);
    }
}

bool PipeWireServer::Start() {
    const std::string folder = folder_.Path().string();
    const std::filesystem::path bus = folder_.Path() / "bus";
    address_ = "unix:" + folder + "/pulse/native";
    WriteSessionManagerSetup(folder_.Path() / "config");
    // Everything the stack reads or writes stays in the folder, whatever the caller's session.
    const std::vector<std::string> env = {"HOME=" + folder,
                                          "XDG_RUNTIME_DIR=" + folder,
                                          "XDG_CONFIG_HOME=" + folder + "/config",
                                          "XDG_STATE_HOME=" + folder + "/state",
                                          "XDG_DATA_HOME=" + folder + "/data",
                                          "PIPEWIRE_RUNTIME_DIR=" + folder,
                                          "PIPEWIRE_REMOTE=pipewire-0",
                                          "PULSE_RUNTIME_PATH=" + folder + "/pulse",
                                          "DBUS_SESSION_BUS_ADDRESS=unix:path=" + bus.string()};
    const auto alive = [this] { return AllRunning(); };
    const auto exists = [](const std::filesystem::path& path) {
        return [path] { return std::filesystem::exists(path); };
    };

    const std::filesystem::path bus_setup = folder_.Path() / "bus.conf";
    WriteBusSetup(bus_setup, bus);
    pids_.push_back(
        Spawn({"dbus-daemon", "--config-file=" + bus_setup.string(), "--nofork", "--nopidfile"}, {},
              env));
    if (!WaitUntil(exists(bus), alive, 5s)) {
        return false;
    }
    pids_.push_back(Spawn({"pipewire"}, {}, env));
    if (!WaitUntil(exists(folder_.Path() / "pipewire-0"), alive, 5s)) {
        return false;
    }
    // Its log at the level that names every script it enables, kept for LoadedScripts.
    std::vector<std::string> session_manager_env = env;
    session_manager_env.push_back("WIREPLUMBER_DEBUG=4");
    pids_.push_back(Spawn({"sh", "-c", "exec wireplumber 2>\"$0\"", SessionManagerLog().string()},
                          {}, session_manager_env));
    pids_.push_back(Spawn({"pipewire-pulse"}, {}, env));
    const auto answers = [this] {
        return RunProgram({"pactl", "--server=" + address_, "info"}) == 0;
    };
    if (!WaitUntil(answers, alive, 10s)) {
        return false;
    }
    if (RunProgram({"pactl", "--server=" + address_, "load-module", "module-null-sink",
                    std::string("sink_name=") + kNullSink}) != 0) {
        return false;
    }
    // The session manager makes the new sink the default one; only then are new streams linked
    // to it, so this is also the sign that the session manager runs.
    const std::filesystem::path info = folder_.Path() / "info.txt";
    const auto sink_is_default = [this, info] {
        return RunProgram({"pactl", "--server=" + address_, "get-default-sink"}, info) == 0 &&
               ReadText(info) == std::string(kNullSink) + "\n";
    };
    return WaitUntil(sink_is_default, alive, 10s);
}

bool PipeWireServer::AllRunning() {
    for (pid_t& pid : pids_) {
        int status = 0;
        if (pid <= 0 || waitpid(pid, &status, WNOHANG) == pid) {
            pid = -1;
            return false;
        }
    }
    return true;
}

PipeWireServer::~PipeWireServer() {
    if (ready_) {
        unsetenv("PULSE_SERVER");
    }
    for (pid_t pid : pids_ | std::views::reverse) {
        End(pid);
    }
}

std::vector<std::string> PipeWireServer::LoadedScripts() const {
    std::vector<std::string> scripts;
    std::ifstream log(SessionManagerLog());
    for (std::string line; std::getline(log, line);) {
        const std::size_t at = line.find(kScriptEnabled);
        if (at == std::string::npos) {
            continue;
        }
        const std::size_t begin = at + kScriptEnabled.size();
        const std::size_t end = line.find('\'', begin);
        if (end != std::string::npos) {
            scripts.push_back(line.substr(begin, end - begin));
        }
    }
    return scripts;
}

int PipeWireServer::PlayingStreams() const {
    return SinkInputCount(address_, folder_.Path());
}

}  // namespace brindal::testing

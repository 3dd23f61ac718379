#include "tests/support/pulse_server.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <thread>

extern char** environ;

namespace brindal::testing {
namespace {

using namespace std::chrono_literals;

// The latency the null sink reports now, in microseconds, or -1 when pactl does not say.
long SinkLatency(const std::string& address, const std::filesystem::path& folder) {
    const std::filesystem::path list = folder / "sinks.txt";
    if (RunProgram({"pactl", "--server=" + address, "list", "sinks"}, list) != 0) {
        return -1;
    }
    std::ifstream in(list);
    for (std::string line; std::getline(in, line);) {
        const auto at = line.find("Latency: ");
        if (at != std::string::npos) {
            return std::stol(line.substr(at + 9));
        }
    }
    return -1;
}

}  // namespace

pid_t Spawn(const std::vector<std::string>& argv, const std::filesystem::path& output,
            const std::vector<std::string>& extra_env) {
    std::vector<char*> args;
    for (const std::string& a : argv) {
        args.push_back(const_cast<char*>(a.c_str()));
    }
    args.push_back(nullptr);

    std::vector<std::string> env_text(extra_env);
    for (char** e = environ; *e != nullptr; ++e) {
        env_text.emplace_back(*e);
    }
    std::vector<char*> env;
    for (const std::string& e : env_text) {
        env.push_back(const_cast<char*>(e.c_str()));
    }
    env.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    const std::string out = output.empty() ? "/dev/null" : output.string();
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, out.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    if (posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), env.data()) != 0) {
        pid = -1;
    }
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

namespace {

int Wait(pid_t pid) {
    int status = 0;
    if (waitpid(pid, &status, 0) != pid) {
        return -1;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

void End(pid_t pid) {
    if (pid > 0) {
        kill(pid, SIGTERM);
        Wait(pid);
    }
}

ChildProgram::~ChildProgram() {
    if (pid_ > 0) {
        // Not waited for yet, so the id is still this child's.
        kill(pid_, SIGKILL);
        Wait(pid_);
    }
}

void ChildProgram::Signal(int signal) const {
    if (pid_ > 0) {
        kill(pid_, signal);
    }
}

std::optional<int> ChildProgram::WaitFor(std::chrono::steady_clock::duration limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (pid_ > 0) {
        int status = 0;
        if (waitpid(pid_, &status, WNOHANG) == pid_) {
            pid_ = -1;
            return status;
        }
        if (std::chrono::steady_clock::now() > deadline) {
            break;
        }
        std::this_thread::sleep_for(5ms);
    }
    return std::nullopt;
}

int RunProgram(const std::vector<std::string>& argv, const std::filesystem::path& output) {
    const pid_t pid = Spawn(argv, output);
    return pid > 0 ? Wait(pid) : -1;
}

PulseServer::PulseServer() {
    const std::string folder = folder_.Path().string();
    std::filesystem::create_directories(folder_.Path() / "pulse");
    address_ = "unix:" + folder + "/native";
    // Its own home and runtime folders keep it apart from any desktop server and from other
    // tests' servers; -n loads nothing but the modules named here.
    pid_ =
        Spawn({"pulseaudio", "--daemonize=no", "-n", "--exit-idle-time=-1", "--disallow-exit",
               "--use-pid-file=no", "--system=false", "--disable-shm=yes",
               std::string("--load=module-null-sink sink_name=") + kNullSink,
               "--load=module-native-protocol-unix auth-anonymous=1 socket=" + folder + "/native"},
              folder_.Path() / "server.log",
              {"HOME=" + folder, "XDG_RUNTIME_DIR=" + folder,
               "PULSE_RUNTIME_PATH=" + folder + "/pulse", "XDG_CONFIG_HOME=" + folder});
    if (pid_ <= 0) {
        return;
    }
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (std::chrono::steady_clock::now() < deadline) {
        int status = 0;
        if (waitpid(pid_, &status, WNOHANG) == pid_) {
            pid_ = -1;
            return;
        }
        if (RunProgram({"pactl", "--server=" + address_, "info"}) == 0) {
            ready_ = true;
            break;
        }
        std::this_thread::sleep_for(50ms);
    }
    if (!ready_) {
        return;
    }
    // An idle null sink renders ahead in blocks of two seconds and rewinds only a little when a
    // stream joins, so a new stream could wait up to two seconds for its first request. A
    // silent stream at low latency keeps the sink running in small blocks, as a desktop's
    // sound card would; it takes effect once the block rendered ahead has played out, which
    // shows as the sink's latency falling to a few milliseconds.
    keeper_ =
        Spawn({"pacat", "--server=" + address_, "--raw", "--latency-msec=10", "/dev/zero"}, {});
    const auto running_small = std::chrono::steady_clock::now() + 10s;
    for (;;) {
        const long latency = SinkLatency(address_, folder_.Path());
        if (latency >= 0 && latency < 50'000) {
            break;
        }
        if (std::chrono::steady_clock::now() > running_small) {
            ready_ = false;
            return;
        }
        std::this_thread::sleep_for(50ms);
    }
    setenv("PULSE_SERVER", address_.c_str(), 1);
}

PulseServer::~PulseServer() {
    Resume();
    unsetenv("PULSE_SERVER");
    End(keeper_);
    End(pid_);
}

void PulseServer::Pause() {
    if (pid_ > 0 && !paused_.exchange(true)) {
        kill(pid_, SIGSTOP);
    }
}

void PulseServer::Resume() {
    if (pid_ > 0 && paused_.exchange(false)) {
        kill(pid_, SIGCONT);
    }
}

int SinkInputCount(const std::string& address, const std::filesystem::path& folder) {
    const std::filesystem::path list = folder / "sink-inputs.txt";
    if (RunProgram({"pactl", "--server=" + address, "list", "short", "sink-inputs"}, list) != 0) {
        return -1;
    }
    std::ifstream in(list);
    int lines = 0;
    for (std::string line; std::getline(in, line);) {
        lines += line.empty() ? 0 : 1;
    }
    return lines;
}

int PulseServer::PlayingStreams() const {
    const int streams = SinkInputCount(address_, folder_.Path());
    return streams < 0 ? streams : streams - 1;  // the sink's keeper
}

MonitorRecording::MonitorRecording(const std::string& address, const std::filesystem::path& folder)
    : file_(folder / "monitor.raw") {
    pid_ = Spawn({"parec", "--server=" + address, std::string("--device=") + kNullSink + ".monitor",
                  "--raw", "--format=s16le", "--rate=44100", "--channels=1", "--latency-msec=10"},
                 file_);
    // The idle null sink's monitor sends silence all the time, so data means it records.
    const auto deadline = std::chrono::steady_clock::now() + 5s;
    std::error_code error;
    while (pid_ > 0 && std::chrono::steady_clock::now() < deadline &&
           std::filesystem::file_size(file_, error) < 2048) {
        std::this_thread::sleep_for(10ms);
    }
}

MonitorRecording::~MonitorRecording() {
    End(pid_);
}

std::size_t MonitorRecording::Recorded() const {
    std::error_code error;
    const auto bytes = std::filesystem::file_size(file_, error);
    return error ? 0 : bytes / 2;
}

std::vector<std::int16_t> MonitorRecording::Finish() {
    End(pid_);
    pid_ = -1;
    std::ifstream in(file_, std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    std::vector<std::int16_t> samples(bytes.size() / 2);
    for (std::size_t i = 0; i < samples.size(); ++i) {
        samples[i] = static_cast<std::int16_t>(static_cast<std::uint8_t>(bytes[2 * i]) |
                                               (static_cast<std::uint8_t>(bytes[2 * i + 1]) << 8));
    }
    return samples;
}

}  // namespace brindal::testing

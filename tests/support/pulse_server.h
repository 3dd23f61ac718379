#pragma once

#include <sys/types.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/temp_folder.h"

namespace brindal::testing {

// The null sink that every private server plays into and that MonitorRecording records.
inline constexpr char kNullSink[] = "brindal_test";

// A private PulseAudio server with one null sink, in its own runtime folder, for as long as
// the object lives. It works as root too. This process's PULSE_SERVER points at it, so the
// library's PulseAudio output plays into the null sink.
class PulseServer {
  public:
    PulseServer();
    ~PulseServer();
    PulseServer(const PulseServer&) = delete;
    PulseServer& operator=(const PulseServer&) = delete;

    bool Ready() const { return ready_; }
    const std::string& Address() const { return address_; }
    // Streams currently playing into the server, besides the one that keeps the sink running.
    int PlayingStreams() const;
    const std::filesystem::path& Folder() const { return folder_.Path(); }
    // The server's process, for a child process of the test's to stop and resume it.
    pid_t Pid() const { return pid_; }
    // Stops the server process as a stalled server would be (SIGSTOP): it keeps its socket and
    // its clients' connections but answers nothing until Resume. The destructor resumes it.
    // Resume may be called from another thread than Pause.
    void Pause();
    void Resume();

  private:
    TempFolder folder_;  // first made, last removed: the server lives inside
    std::string address_;
    pid_t pid_ = -1;
    pid_t keeper_ = -1;
    bool ready_ = false;
    std::atomic<bool> paused_{false};
};

// Records the null sink's monitor, 44.1 kHz mono 16-bit, until Finish. Any server that speaks
// the PulseAudio protocol will do: PulseServer, or PipeWireServer through pipewire-pulse.
class MonitorRecording {
  public:
    template <typename Server>
    explicit MonitorRecording(const Server& server)
        : MonitorRecording(server.Address(), server.Folder()) {}
    MonitorRecording(const std::string& address, const std::filesystem::path& folder);
    ~MonitorRecording();
    MonitorRecording(const MonitorRecording&) = delete;
    MonitorRecording& operator=(const MonitorRecording&) = delete;

    // How many samples the recorder has written so far.
    std::size_t Recorded() const;
    // Stops the recorder and returns the samples it took.
    std::vector<std::int16_t> Finish();

    static constexpr int kRate = 44100;

  private:
    std::filesystem::path file_;
    pid_t pid_ = -1;
};

// Runs a program with its arguments and waits for it; returns its exit status.
int RunProgram(const std::vector<std::string>& argv, const std::filesystem::path& output = {});

// Starts a program without waiting for it, with `extra_env` before this process's environment;
// its standard output goes to `output` (or nowhere). Returns its process id, or -1.
pid_t Spawn(const std::vector<std::string>& argv, const std::filesystem::path& output,
            const std::vector<std::string>& extra_env = {});

// Ends a program that Spawn started, by its process id, and waits for it.
void End(pid_t pid);

// A program that Spawn started, killed by its process id (SIGKILL) when the object goes unless
// it has ended and been waited for: a test that fails leaves nothing of its own running.
class ChildProgram {
  public:
    explicit ChildProgram(pid_t pid) : pid_(pid) {}
    ~ChildProgram();
    ChildProgram(const ChildProgram&) = delete;
    ChildProgram& operator=(const ChildProgram&) = delete;

    pid_t Pid() const { return pid_; }
    // Sends `signal` to the program, unless it has been waited for.
    void Signal(int signal) const;
    // Waits up to `limit` for the program to end; its wait status, or nothing if it still runs.
    std::optional<int> WaitFor(std::chrono::steady_clock::duration limit);

  private:
    pid_t pid_;
};

// The streams playing into the server at `address`, or -1 when it does not answer; `folder`
// takes the listing.
int SinkInputCount(const std::string& address, const std::filesystem::path& folder);

}  // namespace brindal::testing

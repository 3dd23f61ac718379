#pragma once

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/temp_folder.h"

namespace brindal::testing {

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

  private:
    TempFolder folder_;  // first made, last removed: the server lives inside
    std::string address_;
    pid_t pid_ = -1;
    pid_t keeper_ = -1;
    bool ready_ = false;
};

// Records the null sink's monitor, 44.1 kHz mono 16-bit, until Finish.
class MonitorRecording {
  public:
    explicit MonitorRecording(const PulseServer& server);
    ~MonitorRecording();
    MonitorRecording(const MonitorRecording&) = delete;
    MonitorRecording& operator=(const MonitorRecording&) = delete;

    // Stops the recorder and returns the samples it took.
    std::vector<std::int16_t> Finish();

    static constexpr int kRate = 44100;

  private:
    std::filesystem::path file_;
    pid_t pid_ = -1;
};

// Runs a program with its arguments and waits for it; returns its exit status.
int RunProgram(const std::vector<std::string>& argv, const std::filesystem::path& output = {});

}  // namespace brindal::testing

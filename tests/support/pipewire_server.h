#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/temp_folder.h"

namespace brindal::testing {

// A private PipeWire stack with one null sink for as long as the object lives: its own session
// bus, pipewire, wireplumber (looking for no devices) and pipewire-pulse, all in one runtime
// folder, so that it needs no sound card and never meets a desktop's server. It works as root
// too. Programs reach it through pipewire-pulse; this process's PULSE_SERVER points there, so
// the library's PulseAudio output plays into the null sink. Same interface as PulseServer.
class PipeWireServer {
  public:
    PipeWireServer();
    ~PipeWireServer();
    PipeWireServer(const PipeWireServer&) = delete;
    PipeWireServer& operator=(const PipeWireServer&) = delete;

    bool Ready() const { return ready_; }
    // The PulseAudio protocol address of pipewire-pulse.
    const std::string& Address() const { return address_; }
    // Streams currently playing into the server.
    int PlayingStreams() const;
    const std::filesystem::path& Folder() const { return folder_.Path(); }
    // The scripts the session manager has enabled so far, as it names them
    // ("monitors/alsa.lua", "linking/rescan.lua", ...), from its log.
    std::vector<std::string> LoadedScripts() const;

  private:
    bool Start();
    bool AllRunning();
    std::filesystem::path SessionManagerLog() const { return folder_.Path() / "wireplumber.log"; }

    TempFolder folder_;  // first made, last removed: the stack lives inside
    std::string address_;
    // In start order; they end in the reverse one.
    std::vector<pid_t> pids_;
    bool ready_ = false;
};

}  // namespace brindal::testing

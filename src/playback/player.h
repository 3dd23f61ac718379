#pragma once

#include <filesystem>
#include <memory>
#include <string_view>

#include "playback/media_service.h"

namespace brindal::playback {

// The controls that starting, stopping and polling a playback switch in the window.
class PlayerControls {
  public:
    virtual ~PlayerControls() = default;
    virtual void SetFileGetEnabled(bool on) = 0;
    virtual void SetFileScanEnabled(bool on) = 0;
    virtual void SetStopItEnabled(bool on) = 0;
    virtual void SetPlayTimerEnabled(bool on) = 0;
    // Why the last start failed, or empty after a start that worked.
    virtual void ShowPlaybackProblem(std::string_view reason) = 0;
};

// Plays the chosen file through the media service and notices when it has finished.
class Player {
  public:
    Player(MediaService& service, PlayerControls& controls);

    // Builds a fresh graph for `CurrentFile` and runs it. A failure is quiet: the play, scan
    // and stop buttons end disabled and the graph is dropped; only when the graph found no sound
    // output for a file it would have played does the scan end enabled.
    void StartPlay(const std::filesystem::path& CurrentFile);
    // Stops the graph, if there is one, and turns the poll off.
    void StopPlay();
    // The 100 ms poll: notices the end of the piece, and a piece the synthesizer could not load
    // (PlaybackFailure::NotLoaded), which ends as a failed start does.
    void playTimer_Timer();
    // Drops the graph, which silences it.
    void ReleasePlayer();

    bool Playing() const { return Playing_; }
    bool HasGraph() const { return graph_ != nullptr; }

  private:
    void FailToStart(std::string_view reason);
    void FailForWantOfSound(std::string_view reason);
    bool ReachedTheEnd() const;

    MediaService& service_;
    PlayerControls& controls_;
    // Stands for both the control and the position interface of one graph.
    std::unique_ptr<MediaGraph> graph_;
    bool Playing_ = false;
};

}  // namespace brindal::playback

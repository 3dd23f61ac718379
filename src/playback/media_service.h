#pragma once

#include <chrono>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string_view>

#include "regular_file/open_regular_file.h"

namespace brindal::playback {

// Why a graph could not be made ready to play.
enum class PlaybackFailure {
    NoSoundOutput,
    NoSoundfont,
    NotPlayable,
    // The file itself could not be opened; PlaybackError::what says why.
    FileNotOpened,
    // The sound module found was built for another version of the program.
    SoundModuleMismatch,
    // The sound server took the connection but did not answer within the player's limit.
    SoundServerNotAnswering,
    // Memory ran out while the playback was being made ready.
    OutOfMemory,
    // The synthesizer gave the piece up after it had started, unable to load it.
    NotLoaded,
};

// A few words naming the failure, for the "Midi file" button's tooltip.
std::string_view FailureText(PlaybackFailure failure);

// what() is the reason for the tooltip: the failure's text, or for a file that could not be
// opened the same sentence the scan gives for it.
class PlaybackError : public std::runtime_error {
  public:
    explicit PlaybackError(PlaybackFailure failure);
    explicit PlaybackError(const regular_file::OpenFailure& failure);
    PlaybackFailure failure() const { return failure_; }

  private:
    PlaybackFailure failure_;
};

// How long "Midi file" may hold the window at most, from the click until the piece plays or the
// start has failed, however long the sound server takes to answer.
inline constexpr std::chrono::milliseconds kStartLimit{2000};
// When a start is due to be ready, or to have failed.
using ReadyBy = std::chrono::steady_clock::time_point;

// One playback of one file. Destroying a graph silences it at once.
// Every operation may throw PlaybackError.
class MediaGraph {
  public:
    virtual ~MediaGraph() = default;

    // Makes the graph ready to play `file` by `ready_by`, as far as waiting on the sound server
    // goes; throws for a missing or unplayable file, and for a server that does not answer in
    // time. The file is judged before any sound output is looked for: NoSoundOutput from a graph
    // means that the file itself would have played.
    virtual void RenderFile(const std::filesystem::path& file, ReadyBy ready_by) = 0;
    // Starts playing and returns at once; playback goes on by itself.
    virtual void Run() = 0;
    virtual void Stop() = 0;
    // Length of the piece in seconds, known as soon as RenderFile has succeeded.
    virtual double Duration() const = 0;
    // Position reached, in seconds. Throws PlaybackError when the piece could not go on.
    virtual double CurrentPosition() const = 0;
};

// The media playback service: hands out a fresh graph for every start.
class MediaService {
  public:
    virtual ~MediaService() = default;
    virtual std::unique_ptr<MediaGraph> CreateGraph() = 0;
};

}  // namespace brindal::playback

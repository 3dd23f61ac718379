#pragma once

#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string_view>

namespace brindal::playback {

// Why a graph could not be made ready to play.
enum class PlaybackFailure {
    NoSoundOutput,
    NoSoundfont,
    NotPlayable,
};

// A few words naming the failure, for the "Midi file" button's tooltip.
std::string_view FailureText(PlaybackFailure failure);

class PlaybackError : public std::runtime_error {
  public:
    explicit PlaybackError(PlaybackFailure failure);
    PlaybackFailure failure() const { return failure_; }

  private:
    PlaybackFailure failure_;
};

// One playback of one file. Destroying a graph silences it at once.
// Every operation may throw PlaybackError.
class MediaGraph {
  public:
    virtual ~MediaGraph() = default;

    // Makes the graph ready to play `file`; throws for a missing or unplayable file.
    virtual void RenderFile(const std::filesystem::path& file) = 0;
    // Starts playing and returns at once; playback goes on by itself.
    virtual void Run() = 0;
    virtual void Stop() = 0;
    // Length of the piece in seconds, known as soon as RenderFile has succeeded.
    virtual double Duration() const = 0;
    // Position reached, in seconds.
    virtual double CurrentPosition() const = 0;
};

// The media playback service: hands out a fresh graph for every start.
class MediaService {
  public:
    virtual ~MediaService() = default;
    virtual std::unique_ptr<MediaGraph> CreateGraph() = 0;
};

}  // namespace brindal::playback

#pragma once

#include <fluidsynth.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "playback/fluidsynth/audio_callback.h"
#include "playback/media_service.h"

namespace brindal::playback {

// How long the user-interface thread waits on the sound server: for a stream to open, until the
// start is due but never less than the first figure, which leaves a server that answers its
// time even after a slow first load; for one to close, the second at most. A server that
// answers takes milliseconds.
inline constexpr std::chrono::milliseconds kLeastOpenWait{500};
inline constexpr std::chrono::milliseconds kCloseLimit{150};

struct StreamKeeping;

// One open sound stream for one Output. The library's driver is opened and deleted on a thread
// of the stream's own, because both can wait on the sound server for as long as it does not
// answer (libpulse waits 30 s for each reply, and deleting joins an audio thread held in a write
// to the server). The caller waits on that thread only up to the limits above; past them the
// stream is left to its thread, which finishes the open or the close whenever the server
// answers, closes the stream, and ends. What the thread uses (the Output and its own settings)
// it holds itself, so nothing it touches goes before it is done.
class OutputStream {
  public:
    // Opens a stream on the first of `drivers`, in order, that opens. `like` gives the block
    // size, the block count and the sample rate. Throws PlaybackError: SoundServerNotAnswering
    // when the stream has not opened by `ready_by` (or kLeastOpenWait from now, if later),
    // NoSoundOutput when no output opened, OutOfMemory when there is no room for the stream's
    // threads.
    // `working` is tried first when it is among them.
    static std::unique_ptr<OutputStream> Open(fluid_settings_t* like,
                                              const std::vector<std::string>& drivers,
                                              const std::string& working,
                                              std::shared_ptr<Output> output, ReadyBy ready_by);
    // Closes the stream, waiting for it up to kCloseLimit. The Output must be silenced first.
    ~OutputStream();
    OutputStream(const OutputStream&) = delete;
    OutputStream& operator=(const OutputStream&) = delete;

    // The driver that opened.
    const std::string& Driver() const { return driver_; }

  private:
    OutputStream(std::shared_ptr<StreamKeeping> keeping, std::thread thread, std::string driver);

    std::shared_ptr<StreamKeeping> keeping_;
    // Joined once the stream has closed in time, and left to end by itself otherwise.
    std::thread thread_;
    std::string driver_;
};

}  // namespace brindal::playback

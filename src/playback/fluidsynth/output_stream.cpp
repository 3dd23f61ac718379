#include "playback/fluidsynth/output_stream.h"

#include <algorithm>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>

#include "address_space/address_space.h"
#include "playback/fluidsynth/output_choice.h"
#include "playback/fluidsynth/thread_room.h"
#include "playback/media_service.h"

namespace brindal::playback {

// What the stream's thread and its owner share. The thread holds it to the end, so it outlives
// an owner that stopped waiting.
struct StreamKeeping {
    std::mutex mutex;
    std::condition_variable changed;
    bool opened = false;     // the open has returned, one way or the other
    bool abandoned = false;  // the owner stopped waiting for the open
    bool close_asked = false;
    bool closed = false;
    fluid_audio_driver_t* driver = nullptr;
    std::string working;
    std::vector<std::string> drivers;
    fluid_settings_t* settings = nullptr;
    std::shared_ptr<Output> output;

    ~StreamKeeping() { delete_fluid_settings(settings); }
};

namespace {

// Settings of the stream's own, so that a thread left waiting on the server never reads
// settings that the engine has changed or deleted since.
fluid_settings_t* StreamSettings(fluid_settings_t* like) {
    fluid_settings_t* settings = new_fluid_settings();
    if (settings == nullptr) {
        throw PlaybackError(PlaybackFailure::OutOfMemory);
    }
    int period = 0;
    int periods = 0;
    double rate = 0.0;
    fluid_settings_getint(like, "audio.period-size", &period);
    fluid_settings_getint(like, "audio.periods", &periods);
    fluid_settings_getnum(like, "synth.sample-rate", &rate);
    fluid_settings_setint(settings, "audio.period-size", period);
    fluid_settings_setint(settings, "audio.periods", periods);
    fluid_settings_setnum(settings, "synth.sample-rate", rate);
    PrepareStreamSettings(settings);
    return settings;
}

// The library frees its buffers twice when it cannot start its audio thread (a fault of its
// error path), and a thread that cannot start is what a short address space brings: the
// stream's own thread, libpulse's and the audio thread each need a stack. So the room for them
// is looked for first, and a start without it fails before the library is reached.
bool RoomForTheStreamThreads() {
    return AddressSpaceFree(3 * ThreadStack() + (16u << 20));
}

void KeepStream(const std::shared_ptr<StreamKeeping>& keeping) {
    fluid_audio_driver_t* driver = nullptr;
    std::string working;
    {
        std::lock_guard lock(keeping->mutex);
        working = keeping->working;
    }
    try {
        driver = OpenOutput(keeping->settings, keeping->drivers, working, *keeping->output);
    } catch (const std::exception&) {
        driver = nullptr;
    }
    std::unique_lock lock(keeping->mutex);
    keeping->opened = true;
    keeping->driver = driver;
    keeping->working = working;
    keeping->changed.notify_all();
    if (driver != nullptr) {
        keeping->changed.wait(lock, [&] { return keeping->close_asked || keeping->abandoned; });
        lock.unlock();
        // Joins the audio thread: it may wait here for as long as the server does not answer.
        delete_fluid_audio_driver(driver);
        lock.lock();
    }
    keeping->closed = true;
    keeping->changed.notify_all();
}

}  // namespace

std::unique_ptr<OutputStream> OutputStream::Open(fluid_settings_t* like,
                                                 const std::vector<std::string>& drivers,
                                                 const std::string& working,
                                                 std::shared_ptr<Output> output, ReadyBy ready_by) {
    auto keeping = std::make_shared<StreamKeeping>();
    keeping->settings = StreamSettings(like);
    keeping->drivers = drivers;
    keeping->working = working;
    keeping->output = std::move(output);
    if (!RoomForTheStreamThreads()) {
        throw PlaybackError(PlaybackFailure::OutOfMemory);
    }
    std::thread thread;
    try {
        thread = std::thread(KeepStream, keeping);
    } catch (const std::system_error&) {
        throw PlaybackError(PlaybackFailure::OutOfMemory);
    }
    const ReadyBy waited_until =
        std::max(ready_by, std::chrono::steady_clock::now() + kLeastOpenWait);
    std::unique_lock lock(keeping->mutex);
    if (!keeping->changed.wait_until(lock, waited_until, [&] { return keeping->opened; })) {
        // The thread closes the stream itself should it open after all.
        keeping->abandoned = true;
        keeping->changed.notify_all();
        lock.unlock();
        thread.detach();
        throw PlaybackError(PlaybackFailure::SoundServerNotAnswering);
    }
    const bool failed = keeping->driver == nullptr;
    std::string opened = keeping->working;
    lock.unlock();
    if (failed) {
        // Nothing opened, so the thread is ending already.
        thread.join();
        throw PlaybackError(PlaybackFailure::NoSoundOutput);
    }
    return std::unique_ptr<OutputStream>(
        new OutputStream(std::move(keeping), std::move(thread), std::move(opened)));
}

OutputStream::OutputStream(std::shared_ptr<StreamKeeping> keeping, std::thread thread,
                           std::string driver)
    : keeping_(std::move(keeping)), thread_(std::move(thread)), driver_(std::move(driver)) {}

OutputStream::~OutputStream() {
    std::unique_lock lock(keeping_->mutex);
    keeping_->close_asked = true;
    keeping_->changed.notify_all();
    const bool closed =
        keeping_->changed.wait_for(lock, kCloseLimit, [&] { return keeping_->closed; });
    lock.unlock();
    if (closed) {
        thread_.join();
    } else {
        thread_.detach();
    }
}

}  // namespace brindal::playback

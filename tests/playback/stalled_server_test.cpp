// A sound server that stops answering: one stopped (SIGSTOP) while a piece plays, and one that
// takes the connection and never replies. "Stop Play", closing the window, a new start and the
// program's end each come back, instead of waiting on the server as the sound library would (30 s
// for each of libpulse's replies); once the server answers again, nothing of the program's is
// left with it. The times are checked against a margin that holds for a sanitizer build on two
// busy cores; the bounds themselves are measured by bench/playback/stall_bench.cpp.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "playback/fluidsynth/fluidsynth_service.h"
#include "playback/player.h"
#include "tests/support/pulse_server.h"
#include "tests/support/pulseaudio_installed.h"
#include "tests/support/recording_controls.h"
#include "tests/support/scoped_variable.h"
#include "tests/support/sound_pieces.h"
#include "tests/support/temp_folder.h"

namespace brindal::playback {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using testing::HeldChord;
using testing::PulseServer;
using testing::RecordingControls;
using testing::ScopedVariable;

// Far above the player's limits and far below the stalls the library would wait out.
constexpr auto kGenerous = 8s;
// Should the player wait on the server, the test ends the stall itself after this long, so that
// a failure shows as a time over kGenerous rather than as a hang.
constexpr auto kStallEnds = 20s;
// How long a server that answers again may take to see the program's streams and threads go.
constexpr auto kSettling = 20s;
// How long a program may take to load its sound libraries and start playing, which is not what
// is measured here.
constexpr auto kStartsWithin = 60s;

double SecondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Runs `step`, prints how long it took and returns that.
template <typename Step>
double SecondsOf(const char* what, Step step) {
    const auto start = Clock::now();
    step();
    const double took = SecondsSince(start);
    std::cout << "[ time     ] " << what << ": " << took << " s\n";
    return took;
}

std::string ThreadNames() {
    std::string names;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
        std::ifstream in(task.path() / "comm");
        std::string name;
        std::getline(in, name);
        names += name + " ";
    }
    return names;
}

int Threads() {
    int count = 0;
    for ([[maybe_unused]] const auto& task :
         std::filesystem::directory_iterator("/proc/self/task")) {
        ++count;
    }
    return count;
}

template <typename Condition>
bool WaitFor(Condition condition, Clock::duration limit) {
    const auto deadline = Clock::now() + limit;
    while (!condition()) {
        if (Clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(20ms);
    }
    return true;
}

// Ends a stall when told to, or by itself after kStallEnds; on its own thread, since the thread
// that would tell it may be the one held.
class StallEnder {
  public:
    explicit StallEnder(std::function<void()> end)
        : end_(std::move(end)), thread_([this] {
              std::unique_lock lock(mutex_);
              told_.wait_for(lock, kStallEnds, [this] { return now_; });
              end_();
          }) {}
    ~StallEnder() {
        EndNow();
        thread_.join();
    }
    void EndNow() {
        std::lock_guard lock(mutex_);
        now_ = true;
        told_.notify_all();
    }

  private:
    std::function<void()> end_;
    std::mutex mutex_;
    std::condition_variable told_;
    bool now_ = false;
    std::thread thread_;
};

// The ALSA fallback stays out of it: a configuration with no device fails at once.
class Stall : public ::testing::Test {
  protected:
    testing::TempFolder folder_;
    ScopedVariable alsa_config_{"ALSA_CONFIG_PATH", folder_.WriteText("asound.conf", "").string()};
    ScopedVariable no_jack_start_{"JACK_NO_START_SERVER", "1"};
};

class StoppedServer : public Stall {
  protected:
    void SetUp() override {
        BRINDAL_SKIP_WITHOUT_PULSEAUDIO();
        ASSERT_TRUE(server_.Ready()) << "no private sound server";
        // The libraries' threads that start once and stay are running before anything is
        // counted.
        FluidSynthService service;
        RecordingControls controls;
        Player player(service, controls);
        player.StartPlay(folder_.Write("short.mid", HeldChord(1.0)));
        ASSERT_TRUE(player.Playing()) << controls.problem;
        player.ReleasePlayer();
    }

    // Starts a long chord and stops the server while it sounds.
    void PlayThenStopTheServer(Player& player, const RecordingControls& controls) {
        player.StartPlay(folder_.Write("long.mid", HeldChord(60.0)));
        ASSERT_TRUE(player.Playing()) << controls.problem;
        std::this_thread::sleep_for(500ms);
        server_.Pause();
        // Long enough for the stream's buffer to fill, so that the audio thread is held.
        std::this_thread::sleep_for(300ms);
    }

    // Once the server answers again, the program's stream and threads go.
    void ExpectNothingLeftOnceItAnswers(int threads_before) {
        server_.Resume();
        EXPECT_TRUE(WaitFor([this] { return server_.PlayingStreams() == 0; }, kSettling))
            << server_.PlayingStreams() << " streams left on the server";
        EXPECT_TRUE(WaitFor([&] { return Threads() <= threads_before; }, kSettling))
            << Threads() - threads_before << " threads left over";
    }

    PulseServer server_;
};

struct Leaving {
    const char* name;
    std::function<void(Player&)> step;
};

TEST_F(StoppedServer, StopPlayAndClosingComeBackAtOnceAndANewStartSaysWhy) {
    const Leaving leavings[] = {
        {"Stop Play", [](Player& p) { p.StopPlay(); }},
        {"closing the window", [](Player& p) { p.ReleasePlayer(); }},
    };
    for (const Leaving& leaving : leavings) {
        SCOPED_TRACE(leaving.name);
        const int threads_before = Threads();
        {
            FluidSynthService service;
            RecordingControls controls;
            Player player(service, controls);
            PlayThenStopTheServer(player, controls);
            StallEnder ender([this] { server_.Resume(); });

            EXPECT_LT(SecondsOf(leaving.name, [&] { leaving.step(player); }),
                      1.0 * kGenerous.count());
            // A new start on the stopped server gives up with its reason.
            EXPECT_LT(
                SecondsOf("a new start", [&] { player.StartPlay(folder_.Path() / "long.mid"); }),
                1.0 * kGenerous.count());
            EXPECT_FALSE(player.HasGraph());
            EXPECT_EQ(controls.problem, "The sound server does not answer");
            EXPECT_LT(SecondsOf("closing after it", [&] { player.ReleasePlayer(); }),
                      1.0 * kGenerous.count());
        }
        ExpectNothingLeftOnceItAnswers(threads_before);
    }
}

TEST_F(StoppedServer, TheProgramEndsWhileTheServerIsStopped) {
    const std::filesystem::path said = folder_.Path() / "said.txt";
    testing::ChildProgram child(testing::Spawn(
        {PLAY_UNTIL_TOLD, folder_.Write("long.mid", HeldChord(60.0)).string()}, said));
    ASSERT_GT(child.Pid(), 0);
    const auto first_line = [&] {
        std::ifstream in(said);
        std::string line;
        std::getline(in, line);
        return line;
    };
    ASSERT_TRUE(WaitFor([&] { return !first_line().empty(); }, kStartsWithin)) << "no start";
    ASSERT_EQ(first_line(), "playing");
    std::this_thread::sleep_for(500ms);
    server_.Pause();
    std::this_thread::sleep_for(300ms);
    StallEnder ender([this] { server_.Resume(); });

    const auto told = Clock::now();
    child.Signal(SIGUSR1);
    const std::optional<int> status = child.WaitFor(kStallEnds + 5s);
    const double took = SecondsSince(told);
    std::cout << "[ time     ] from the program told to end to its end: " << took << " s\n";
    ASSERT_TRUE(status) << "the program did not end";
    EXPECT_LT(took, 1.0 * kGenerous.count()) << "the program waited on the stopped server";
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << "status " << *status;
    ender.EndNow();
    server_.Resume();
    EXPECT_TRUE(WaitFor([this] { return server_.PlayingStreams() == 0; }, kSettling));
}

// A socket that takes every connection into its queue and never reads or answers.
class SilentServer {
  public:
    explicit SilentServer(const std::filesystem::path& path) : path_(path) {
        fd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        path.string().copy(address.sun_path, sizeof(address.sun_path) - 1);
        if (::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
            ::listen(fd_, 16) != 0) {
            Close();
        }
    }
    ~SilentServer() { Close(); }
    bool Listening() const { return fd_ >= 0; }
    // The queued connections are refused, and with them the client's wait.
    void Close() {
        std::lock_guard lock(mutex_);
        if (fd_ >= 0) {
            ::close(fd_);
            fd_ = -1;
        }
    }
    std::string Address() const { return "unix:" + path_.string(); }

  private:
    std::filesystem::path path_;
    std::mutex mutex_;
    int fd_ = -1;
};

TEST_F(Stall, AServerThatNeverAnswersFailsTheStartWithinTheLimit) {
    const std::filesystem::path piece = folder_.Write("piece.mid", HeldChord(5.0));
    SilentServer silent(folder_.Path() / "native");
    ASSERT_TRUE(silent.Listening());
    int threads_before = 0;
    {
        FluidSynthService service;
        RecordingControls controls;
        Player player(service, controls);
        {
            // The soundfont is loaded, and the libraries' threads that start once and stay are
            // running, before anything is timed or counted: a start with no server at all does
            // both.
            ScopedVariable nobody("PULSE_SERVER", "unix:" + (folder_.Path() / "nobody").string());
            player.StartPlay(piece);
            ASSERT_EQ(controls.problem, "No sound output available");
        }
        ScopedVariable server("PULSE_SERVER", silent.Address());
        threads_before = Threads();
        StallEnder ender([&] { silent.Close(); });
        const double took = SecondsOf("a start", [&] { player.StartPlay(piece); });
        EXPECT_LT(took, 1.0 * kGenerous.count());
        EXPECT_FALSE(player.Playing());
        EXPECT_EQ(controls.problem, "The sound server does not answer");
    }
    silent.Close();
    EXPECT_TRUE(WaitFor([&] { return Threads() <= threads_before; }, kSettling))
        << Threads() - threads_before << " threads left over: " << ThreadNames();
}

}  // namespace
}  // namespace brindal::playback

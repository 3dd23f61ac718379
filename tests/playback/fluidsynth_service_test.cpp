#include "playback/fluidsynth/fluidsynth_service.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <type_traits>
#include <vector>

#include "playback/player.h"
#include "tests/support/as_unprivileged_user.h"
#include "tests/support/midi_bytes.h"
#include "tests/support/pipewire_server.h"
#include "tests/support/pulse_server.h"
#include "tests/support/pulseaudio_installed.h"
#include "tests/support/recording_controls.h"
#include "tests/support/resident_memory.h"
#include "tests/support/sound_pieces.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_names.h"

namespace brindal::playback {
namespace {

using namespace std::chrono_literals;
using testing::Bytes;
using testing::Events;
using testing::MonitorRecording;
using testing::PipeWireServer;
using testing::PulseServer;
using testing::RecordingControls;
using testing::Smf;
using testing::TempFolder;

using testing::HeldChord;
using testing::kSoundPeak;

FluidSynthSetup SoundfontAt(std::filesystem::path soundfont) {
    FluidSynthSetup setup;
    setup.soundfont = std::move(soundfont);
    return setup;
}

FluidSynthSetup Outputs(std::vector<std::string> drivers) {
    FluidSynthSetup setup;
    setup.drivers = std::move(drivers);
    return setup;
}

struct FailureCase {
    std::string name;
    std::function<std::filesystem::path(const TempFolder&)> file;
    FluidSynthSetup setup;
    PlaybackFailure failure;
    // The tooltip's reason; empty: the failure's own text.
    std::string reason = {};
};

void PrintTo(const FailureCase& c, std::ostream* os) {
    *os << c.name;
}

std::vector<FailureCase> FailureCases() {
    const auto named = [](std::string name, Bytes bytes) {
        return [name, bytes](const TempFolder& folder) { return folder.Write(name, bytes); };
    };
    const auto playable = named("piece.mid", HeldChord(1.0));
    const Bytes chord = HeldChord(1.0);
    Bytes smpte = chord;
    smpte[12] = 0xE7;  // 25 frames per second
    smpte[13] = 0x28;

    return {
        // The same reasons as the scan's.
        {"missing file",
         [](const TempFolder& f) { return f.Path() / "gone.mid"; },
         {},
         PlaybackFailure::FileNotOpened,
         "The file does not exist."},
        {"empty path",
         [](const TempFolder&) { return std::filesystem::path{}; },
         {},
         PlaybackFailure::FileNotOpened,
         "The file does not exist."},
        {"folder",
         [](const TempFolder& f) { return f.Path(); },
         {},
         PlaybackFailure::FileNotOpened,
         "The path names a folder, not a file."},
        {"empty file", named("empty.mid", {}), {}, PlaybackFailure::NotPlayable},
        {"text file",
         named("notes.mid",
               Bytes{'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd', ' ', ' ', '\n'}),
         {},
         PlaybackFailure::NotPlayable},
        {"header only",
         named("header.mid", Bytes(chord.begin(), chord.begin() + 14)),
         {},
         PlaybackFailure::NotPlayable},
        {"SMPTE timing the library cannot play",
         named("smpte.mid", smpte),
         {},
         PlaybackFailure::NotPlayable},
        {"missing soundfont", playable, SoundfontAt("/nonexistent/none.sf2"),
         PlaybackFailure::NoSoundfont},
        {"file that is no soundfont", playable, SoundfontAt("/etc/hostname"),
         PlaybackFailure::NoSoundfont},
        {"no output the library offers", playable, Outputs({"no-such-output"}),
         PlaybackFailure::NoSoundOutput},
    };
}

class StartFailure : public ::testing::TestWithParam<FailureCase> {};

TEST_P(StartFailure, EndsQuietlyWithTheButtonsOffAndTheReason) {
    const FailureCase& c = GetParam();
    TempFolder folder;
    const std::filesystem::path file = c.file(folder);

    FluidSynthService service(c.setup);
    auto graph = service.CreateGraph();
    try {
        graph->RenderFile(file, std::chrono::steady_clock::now() + kStartLimit);
        ADD_FAILURE() << "RenderFile did not fail";
    } catch (const PlaybackError& error) {
        EXPECT_EQ(error.failure(), c.failure);
    }

    RecordingControls controls;
    Player player(service, controls);
    player.StartPlay(file);
    EXPECT_FALSE(controls.file_get);
    // A playable file that has no output to play on can still be scanned.
    EXPECT_EQ(controls.file_scan, c.failure == PlaybackFailure::NoSoundOutput);
    EXPECT_FALSE(controls.stop_it);
    EXPECT_FALSE(player.HasGraph());
    EXPECT_EQ(controls.problem, c.reason.empty() ? std::string(FailureText(c.failure)) : c.reason);
}

INSTANTIATE_TEST_SUITE_P(Cases, StartFailure, ::testing::ValuesIn(FailureCases()),
                         brindal::testing::NamedAfterParam{});

TEST(StartFailureUnreadable, AFileItsUserMayNotReadIsRefusedWithTheScansReason) {
    TempFolder folder;
    const std::filesystem::path locked = folder.Write("locked.mid", HeldChord(1.0));
    std::filesystem::permissions(locked, std::filesystem::perms::none);
    // Only the file's own permissions stand in the way, not its folder's.
    folder.LetEveryoneThrough();
    EXPECT_TRUE(brindal::testing::AsUnprivilegedUser([&] {
        FluidSynthService service;
        try {
            service.CreateGraph()->RenderFile(locked,
                                              std::chrono::steady_clock::now() + kStartLimit);
        } catch (const PlaybackError& error) {
            return error.failure() == PlaybackFailure::FileNotOpened &&
                   std::string(error.what()) == "Permission to read the file was denied.";
        }
        return false;
    }));
}

TEST(StartFailureNoServer, ASoundServerThatIsNotThereIsNoSoundOutput) {
    TempFolder folder;
    setenv("PULSE_SERVER", ("unix:" + (folder.Path() / "nobody-listens").string()).c_str(), 1);
    FluidSynthService service(Outputs({"pulseaudio"}));
    auto graph = service.CreateGraph();
    try {
        graph->RenderFile(folder.Write("piece.mid", HeldChord(1.0)),
                          std::chrono::steady_clock::now() + kStartLimit);
        ADD_FAILURE() << "RenderFile did not fail";
    } catch (const PlaybackError& error) {
        EXPECT_EQ(error.failure(), PlaybackFailure::NoSoundOutput);
    }
    unsetenv("PULSE_SERVER");
}

#if !defined(__SANITIZE_ADDRESS__)  // the sanitizer's shadow memory rules out a small address space
// With too little address space left for a stream's threads, a start fails with its reason. The
// library, should it fail to start its audio thread, frees its buffers twice on the way out, so
// the start does not reach it.
TEST(StartFailureNoMemory, AStartWithoutRoomForTheStreamsThreadsSaysSo) {
    BRINDAL_SKIP_WITHOUT_PULSEAUDIO();
    PulseServer server;
    ASSERT_TRUE(server.Ready());
    TempFolder folder;
    const std::filesystem::path piece = folder.Write("piece.mid", HeldChord(5.0));
    FluidSynthService service(Outputs({"pulseaudio"}));
    RecordingControls controls;
    Player player(service, controls);
    // The synthesizer and its soundfont load with room to spare.
    player.StartPlay(piece);
    ASSERT_TRUE(player.Playing()) << controls.problem;
    player.StopPlay();

    rlimit before{};
    ASSERT_EQ(getrlimit(RLIMIT_AS, &before), 0);
    rlimit tight = before;
    tight.rlim_cur = static_cast<rlim_t>(testing::AddressSpaceBytes() + (std::uint64_t{12} << 20));
    ASSERT_EQ(setrlimit(RLIMIT_AS, &tight), 0);
    player.StartPlay(piece);
    setrlimit(RLIMIT_AS, &before);
    EXPECT_EQ(controls.problem, "There is not enough memory to play the file");
    EXPECT_FALSE(player.HasGraph());

    // With room again, the next start plays.
    player.StartPlay(piece);
    EXPECT_TRUE(player.Playing()) << controls.problem;
}

// An installed soundfont in the compressed SF3 format (its "ifil" version 3), or nothing.
std::string InstalledSf3() {
    for (const char* path :
         {"/usr/share/sounds/sf3/default-GM.sf3", "/usr/share/sounds/sf3/FluidR3Mono_GM.sf3",
          "/usr/share/sounds/sf3/MuseScore_General.sf3"}) {
        std::ifstream in(path, std::ios::binary);
        char head[34] = {};
        if (in.read(head, sizeof head) && std::string(head + 24, 4) == "ifil" && head[32] == 3) {
            return path;
        }
    }
    return {};
}

// The library decodes an SF3 soundfont's samples on as many threads as there are processors,
// and the decoder under it ends the program when one of those threads finds no memory. Under
// address-space limits from too small for the samples to plenty, the soundfont loads (the start
// then finds no sound output here) or the start says that memory is short, and the program ends
// as told, never by a signal.
TEST(StartFailureNoMemory, ACompressedSoundfontLoadsOrTheStartSaysSoUnderEveryLimit) {
    const std::string soundfont = InstalledSf3();
    if (soundfont.empty()) {
        GTEST_SKIP() << "no SF3 soundfont installed (fluidr3mono-gm-soundfont installs one)";
    }
    TempFolder folder;
    const std::filesystem::path piece = folder.Write("piece.mid", HeldChord(5.0));
    const std::filesystem::path said = folder.Path() / "said.txt";
    const std::vector<std::string> no_output = {
        "PULSE_SERVER=unix:" + (folder.Path() / "nobody").string(),
        "ALSA_CONFIG_PATH=" + folder.WriteText("asound.conf", "").string()};
    for (const int mib : {150, 250, 400, 600, 800, 1000, 1200}) {
        SCOPED_TRACE(std::to_string(mib) + " MiB");
        testing::ChildProgram child(
            testing::Spawn({"prlimit", "--as=" + std::to_string(std::uint64_t(mib) << 20), "--",
                            PLAY_UNTIL_TOLD, piece.string(), soundfont},
                           said, no_output));
        ASSERT_GT(child.Pid(), 0);
        std::string line;
        std::optional<int> status;
        const auto deadline = std::chrono::steady_clock::now() + 60s;
        while (line.empty() && std::chrono::steady_clock::now() < deadline &&
               !(status = child.WaitFor(50ms))) {
            std::ifstream in(said);
            std::getline(in, line);
        }
        if (!status) {
            child.Signal(SIGUSR1);
            status = child.WaitFor(30s);
        }
        ASSERT_TRUE(status) << "the program did not end";
        EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0)
            << "status " << *status << (WIFSIGNALED(*status) ? ", a signal" : "");
        EXPECT_TRUE(line == "No sound output available" ||
                    line == "There is not enough memory to play the file")
            << line;
    }
}
#endif

// Loudness of 10 ms windows of a recording, as peaks.
std::vector<int> WindowPeaks(const std::vector<std::int16_t>& samples) {
    constexpr std::size_t kWindow = MonitorRecording::kRate / 100;
    std::vector<int> peaks;
    for (std::size_t at = 0; at + kWindow <= samples.size(); at += kWindow) {
        int peak = 0;
        for (std::size_t i = at; i < at + kWindow; ++i) {
            peak = std::max(peak, std::abs(static_cast<int>(samples[i])));
        }
        peaks.push_back(peak);
    }
    return peaks;
}

constexpr int kSilencePeak = 16;  // about -66 dBFS: nothing left sounding

template <typename Server>
bool WaitForStreams(const Server& server, int count) {
    // A deadline for a loaded machine; the wait ends as soon as the count is reached.
    const auto deadline = std::chrono::steady_clock::now() + 5s;
    while (server.PlayingStreams() != count) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(20ms);
    }
    return true;
}

// The same checks on each sound server a desktop may run.
template <typename Server>
class RealSound : public ::testing::Test {
  protected:
    void SetUp() override {
        if constexpr (std::is_same_v<Server, PulseServer>) {
            BRINDAL_SKIP_WITHOUT_PULSEAUDIO();
        }
        ASSERT_TRUE(server_.Ready()) << "the private sound server did not start";
    }

    Server server_;
    TempFolder folder_;
};

using SoundServers = ::testing::Types<PulseServer, PipeWireServer>;

TYPED_TEST_SUITE(RealSound, SoundServers);

TYPED_TEST(RealSound, SoundsWhilePlayingAndIsSilentSoonAfterStop) {
    FluidSynthService service;
    auto graph = service.CreateGraph();
    graph->RenderFile(this->folder_.Write("long.mid", HeldChord(10.0)),
                      std::chrono::steady_clock::now() + kStartLimit);
    EXPECT_NEAR(graph->Duration(), 10.0, 1e-6);
    EXPECT_EQ(graph->CurrentPosition(), 0.0);

    MonitorRecording recording(this->server_);
    const auto start = std::chrono::steady_clock::now();
    graph->Run();
    // The position counts the samples the server has taken, and on a loaded machine the server
    // takes them more slowly than the wall clock runs: 1.2 s are played by the piece's clock.
    while (graph->CurrentPosition() < 1.2 && std::chrono::steady_clock::now() - start < 10s) {
        std::this_thread::sleep_for(10ms);
    }
    const double played = graph->CurrentPosition();
    const double elapsed =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    ASSERT_GE(played, 1.2) << "the position stood still";
    // At most the stream's buffer runs ahead of what has been heard.
    EXPECT_LT(played, elapsed + 0.6) << "the position ran ahead of the clock";
    EXPECT_EQ(this->server_.PlayingStreams(), 1);

    graph->Stop();
    const double stopped_at = graph->CurrentPosition();
    EXPECT_TRUE(WaitForStreams(this->server_, 0)) << "a stopped graph keeps its stream open";
    std::this_thread::sleep_for(800ms);
    EXPECT_EQ(graph->CurrentPosition(), stopped_at);
    const std::vector<int> peaks = WindowPeaks(recording.Finish());

    const auto first =
        std::find_if(peaks.begin(), peaks.end(), [](int p) { return p > kSoundPeak; });
    ASSERT_NE(first, peaks.end()) << "the recording holds no sound";
    const auto last =
        std::find_if(peaks.rbegin(), peaks.rend(), [](int p) { return p > kSoundPeak; });
    const auto sounding = std::count_if(first, last.base(), [](int p) { return p > kSoundPeak; });
    EXPECT_GE(sounding, 80) << "less than 0.8 s of the 1.2 s played was heard";
    // What was heard is what had been played when Stop came, and the fade: a test thread that
    // wakes late lets the piece play on a little further before it stops. A server that falls
    // behind on a loaded machine leaves gaps between the sounds, so the sound is counted, not
    // spanned.
    EXPECT_LE(sounding, std::lround((stopped_at + 0.6) * 100))
        << "the sound went on long after Stop, at " << stopped_at << " s";
    // The last 0.6 s, well after Stop, hold nothing at all.
    ASSERT_GT(peaks.size(), 60u);
    EXPECT_LE(*std::max_element(peaks.end() - 60, peaks.end()), kSilencePeak);
}

TYPED_TEST(RealSound, APieceLeftAloneIsNoticedAsFinishedCloseToItsLength) {
    FluidSynthService service;
    RecordingControls controls;
    Player player(service, controls);
    player.StartPlay(this->folder_.Write("short.mid", HeldChord(1.5)));
    // The piece's clock starts when StartPlay returns: loading the soundfont and opening the
    // stream come before it and take as long as the machine's load makes them.
    const auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(player.Playing());
    ASSERT_TRUE(controls.play_timer);
    while (controls.play_timer && std::chrono::steady_clock::now() - start < 10s) {
        std::this_thread::sleep_for(100ms);
        player.playTimer_Timer();
    }
    const double elapsed =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_FALSE(player.Playing());
    EXPECT_FALSE(controls.play_timer);
    EXPECT_TRUE(controls.stop_it);
    // The position counts the samples handed to the sound server, which cannot take them
    // faster than it plays them: the end is never noticed early.
    EXPECT_GE(elapsed, 1.5 - 0.05);
    // On a loaded machine the audio thread and the server fall behind the wall clock by a
    // second or more; the bound shows that the poll notices the end rather than running on.
    EXPECT_LE(elapsed, 1.5 + 3.0);
    EXPECT_TRUE(WaitForStreams(this->server_, 0)) << "a finished piece keeps its stream open";
}

TYPED_TEST(RealSound, ANewStartReplacesTheSoundingGraphAndReleaseClosesIt) {
    FluidSynthService service;
    RecordingControls controls;
    Player player(service, controls);
    const std::filesystem::path piece = this->folder_.Write("long.mid", HeldChord(10.0));
    player.StartPlay(piece);
    ASSERT_TRUE(player.HasGraph());
    std::this_thread::sleep_for(300ms);
    player.StartPlay(piece);
    ASSERT_TRUE(player.HasGraph());
    EXPECT_EQ(controls.problem, "");
    EXPECT_TRUE(WaitForStreams(this->server_, 1));
    player.ReleasePlayer();
    EXPECT_TRUE(WaitForStreams(this->server_, 0));
}

TYPED_TEST(RealSound, AGraphOutlivingItsServiceStillStopsCleanly) {
    std::unique_ptr<MediaGraph> graph;
    {
        FluidSynthService service;
        graph = service.CreateGraph();
        graph->RenderFile(this->folder_.Write("long.mid", HeldChord(10.0)),
                          std::chrono::steady_clock::now() + kStartLimit);
        graph->Run();
    }
    std::this_thread::sleep_for(100ms);
    EXPECT_GT(graph->CurrentPosition(), 0.0);
    graph.reset();
    EXPECT_TRUE(WaitForStreams(this->server_, 0));
}

}  // namespace
}  // namespace brindal::playback

// What reaches a real sound server: recordings of the sink when one piece follows another on the
// same service (nothing of the first may sound at the start of the next), and the properties a
// mixer shows for the stream. The checks are written over a kind of server, so that each server
// the program plays through is one more entry in the list of kinds.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <type_traits>

#include "playback/fluidsynth/fluidsynth_service.h"
#include "playback/player.h"
#include "tests/support/midi_bytes.h"
#include "tests/support/pipewire_server.h"
#include "tests/support/pulse_server.h"
#include "tests/support/pulseaudio_installed.h"
#include "tests/support/recording_controls.h"
#include "tests/support/sound_pieces.h"

namespace brindal::playback {
namespace {

using namespace std::chrono_literals;
using testing::Bytes;
using testing::Events;
using testing::RecordingControls;
using testing::Smf;

// A kind of sound server: a private server that this process's sound output plays into while it
// lives (Ready, Folder, Address for pactl, PlayingStreams), and a recording of its sink's
// monitor at Recording::kRate, mono, 16-bit, from construction until Finish.
struct PulseAudio {
    using Server = testing::PulseServer;
    using Recording = testing::MonitorRecording;
};
struct PipeWire {
    using Server = testing::PipeWireServer;
    using Recording = testing::MonitorRecording;
};

constexpr std::uint16_t kDivision = testing::kPieceDivision;
using testing::HeldChord;
using testing::kSoundPeak;
using testing::kTicksPerSecond;

// A piece that ends after one second with its chord still held, the sustain pedal down and the
// pitch bent: everything a piece can leave behind in the synthesizer when it ends.
Bytes EndsSounding() {
    return Smf(0, kDivision,
               {Events{}
                    .Program(0, 0, 19)
                    .Raw(0, {0xB0, 64, 127})     // sustain pedal down
                    .Raw(0, {0xE0, 0x00, 0x70})  // pitch bent up
                    .NoteOn(0, 0, 67)
                    .NoteOn(0, 0, 71)
                    .End(kTicksPerSecond)});
}

// One second of nothing, then a piano note.
Bytes SilenceThenNote() {
    return Smf(
        0, kDivision,
        {Events{}.Program(0, 0, 0).NoteOn(kTicksPerSecond, 0, 72).NoteOff(kDivision, 0, 72).End()});
}

constexpr double kFirstNote = 1.0;  // seconds from the start of SilenceThenNote to its note

double PeakDbfs(const std::vector<std::int16_t>& samples, std::size_t from, std::size_t to) {
    int peak = 0;
    for (std::size_t i = from; i < std::min(to, samples.size()); ++i) {
        peak = std::max(peak, std::abs(static_cast<int>(samples[i])));
    }
    return peak == 0 ? -200.0 : 20.0 * std::log10(peak / 32768.0);
}

// The properties of the stream of process `pid` (this one unless told) on the server at
// `address`, as pactl lists them.
std::map<std::string, std::string> OwnStreamProperties(const std::string& address,
                                                       const std::filesystem::path& folder,
                                                       pid_t pid = ::getpid()) {
    const std::filesystem::path list = folder / "sink-inputs.txt";
    testing::RunProgram({"pactl", "--server=" + address, "list", "sink-inputs"}, list);
    std::ifstream in(list);
    std::map<std::string, std::string> stream;
    std::map<std::string, std::string> own;
    const auto keep_if_own = [&] {
        if (stream["application.process.id"] == std::to_string(pid)) {
            own = stream;
        }
        stream.clear();
    };
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("Sink Input #", 0) == 0) {
            keep_if_own();
        }
        // Properties are listed as: key = "value"
        const auto equals = line.find(" = \"");
        if (equals != std::string::npos && line.back() == '"') {
            const auto key_begin = line.find_first_not_of(" \t");
            stream[line.substr(key_begin, equals - key_begin)] =
                line.substr(equals + 4, line.size() - equals - 5);
        }
    }
    keep_if_own();
    return own;
}

template <typename Kind>
class SoundServer : public ::testing::Test {
  protected:
    using Recording = typename Kind::Recording;

    void SetUp() override {
        if constexpr (std::is_same_v<Kind, PulseAudio>) {
            BRINDAL_SKIP_WITHOUT_PULSEAUDIO();
        }
        ASSERT_TRUE(server_.Ready()) << "no private sound server";
    }

    std::filesystem::path Write(const std::string& name, const Bytes& bytes) {
        const std::filesystem::path file = server_.Folder() / name;
        std::ofstream(file, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
        return file;
    }

    bool WaitForNoStreams() {
        const auto deadline = std::chrono::steady_clock::now() + 2s;
        while (server_.PlayingStreams() != 0) {
            if (std::chrono::steady_clock::now() > deadline) {
                return false;
            }
            std::this_thread::sleep_for(20ms);
        }
        return true;
    }

    // Plays SilenceThenNote with a new player on `service` and checks the sink: digital silence
    // (below -90 dBFS) from the start until shortly before the note, then the note.
    void ExpectSilenceUntilTheFirstNote(MediaService& service) {
        ASSERT_TRUE(WaitForNoStreams()) << "the first piece's stream stayed open";
        const std::filesystem::path second = Write("second.mid", SilenceThenNote());
        Recording recording(server_);
        const auto recording_began = std::chrono::steady_clock::now();
        RecordingControls controls;
        Player player(service, controls);
        player.StartPlay(second);
        const double started =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - recording_began)
                .count();
        ASSERT_TRUE(player.Playing()) << controls.problem;
        // The note reaches the sink a little after its time, never before; a margin of 0.15 s
        // allows for the recorder's own start-up.
        const auto silent_until =
            static_cast<std::size_t>((started + kFirstNote - 0.15) * Recording::kRate);
        // The recording goes on until it holds a second past the note's time: on a busy machine
        // the recorder lags behind the sink, and what it has not written yet would be lost.
        const std::size_t wanted = silent_until + Recording::kRate;
        const auto deadline = std::chrono::steady_clock::now() + 30s;
        while (recording.Recorded() < wanted && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(50ms);
        }
        const std::vector<std::int16_t> samples = recording.Finish();
        ASSERT_GE(samples.size(), wanted) << "the recorder fell silent";
        const double before = PeakDbfs(samples, 0, silent_until);
        const double after = PeakDbfs(samples, silent_until, samples.size());
        std::cout << "[ level    ] before the first note " << before << " dBFS, after " << after
                  << " dBFS\n";
        EXPECT_LT(before, -90.0) << "the previous piece sounds at the start of the next";
        EXPECT_GT(after, 20.0 * std::log10(kSoundPeak / 32768.0)) << "the note was not heard";
    }

    typename Kind::Server server_;
};

using ServerKinds = ::testing::Types<PulseAudio, PipeWire>;
TYPED_TEST_SUITE(SoundServer, ServerKinds);

TYPED_TEST(SoundServer, CleanRestartAfterStopWhileAChordSounds) {
    FluidSynthService service;
    RecordingControls controls;
    Player player(service, controls);
    player.StartPlay(this->Write("first.mid", HeldChord(10.0)));
    ASSERT_TRUE(player.Playing()) << controls.problem;
    std::this_thread::sleep_for(1s);
    player.StopPlay();
    this->ExpectSilenceUntilTheFirstNote(service);
}

TYPED_TEST(SoundServer, CleanRestartAfterAPieceThatEndedByItselfWithItsNotesHeld) {
    FluidSynthService service;
    RecordingControls controls;
    Player player(service, controls);
    player.StartPlay(this->Write("first.mid", EndsSounding()));
    ASSERT_TRUE(player.Playing()) << controls.problem;
    const auto deadline = std::chrono::steady_clock::now() + 5s;
    while (controls.play_timer && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(100ms);
        player.playTimer_Timer();
    }
    ASSERT_FALSE(player.Playing()) << "the end of the piece was not noticed";
    this->ExpectSilenceUntilTheFirstNote(service);
}

TYPED_TEST(SoundServer, CleanRestartAfterThePlayerWasDestroyedWhileAChordSounded) {
    // What closing the window does: the player goes, and with it its graph, without a stop.
    FluidSynthService service;
    {
        RecordingControls controls;
        Player player(service, controls);
        player.StartPlay(this->Write("first.mid", HeldChord(10.0)));
        ASSERT_TRUE(player.Playing()) << controls.problem;
        std::this_thread::sleep_for(1s);
    }
    this->ExpectSilenceUntilTheFirstNote(service);
}

TYPED_TEST(SoundServer, TheStreamShowsAsBrindalsMusic) {
    FluidSynthService service;
    RecordingControls controls;
    Player player(service, controls);
    player.StartPlay(this->Write("piece.mid", HeldChord(3.0)));
    ASSERT_TRUE(player.Playing()) << controls.problem;
    auto properties = OwnStreamProperties(this->server_.Address(), this->server_.Folder());
    EXPECT_EQ(properties["application.name"], "Brindal");
    EXPECT_EQ(properties["application.icon_name"], "org.brindal.Brindal");
    EXPECT_EQ(properties["media.role"], "music");
}

// The user's own PULSE_PROP settings, in each of libpulse's forms, against what the mixer shows
// of the program's stream: "Brindal", its icon and the role "music", unless the user said
// otherwise. Each case is a process of its own, since the environment is read as it starts.
TYPED_TEST(SoundServer, TheMixerShowsWhatTheUserSetAndBrindalOtherwise) {
    struct Case {
        std::vector<std::string> environment;
        std::string name, icon, role;
    };
    const std::string icon = "org.brindal.Brindal";
    const Case cases[] = {
        {{}, "Brindal", icon, "music"},
        {{"PULSE_PROP=media.role='video'"}, "Brindal", icon, "video"},
        {{"PULSE_PROP=application.name='Mine'"}, "Mine", icon, "music"},
        {{"PULSE_PROP=media.title='about application.name'"}, "Brindal", icon, "music"},
        {{"PULSE_PROP_OVERRIDE=application.name='Mine'"}, "Mine", icon, "music"},
        {{"PULSE_PROP_OVERRIDE=application.name='Mine"}, "Brindal", icon, "music"},
        {{"PULSE_PROP_OVERRIDE_application.name=Mine"}, "Mine", icon, "music"},
        {{"PULSE_PROP_application.name=Mine"}, "Mine", icon, "music"},
        {{"PULSE_PROP_application.icon_name=mine"}, "Brindal", "mine", "music"},
        {{"PULSE_PROP_media.role=game"}, "Brindal", icon, "game"},
    };
    // Each program gets this one's environment, where earlier plays in this process have named
    // their streams.
    for (const char* named :
         {"PULSE_PROP_OVERRIDE_application.name", "PULSE_PROP_OVERRIDE_application.icon_name",
          "PULSE_PROP_OVERRIDE_media.role", "PULSE_PROP_media.role"}) {
        ::unsetenv(named);
    }
    const std::filesystem::path piece = this->Write("piece.mid", HeldChord(30.0));
    const std::filesystem::path said = this->server_.Folder() / "said.txt";
    for (const Case& c : cases) {
        std::string shown_case;
        for (const std::string& variable : c.environment) {
            shown_case += variable + " ";
        }
        SCOPED_TRACE(shown_case);
        testing::ChildProgram child(
            testing::Spawn({PLAY_UNTIL_TOLD, piece.string()}, said, c.environment));
        const pid_t program = child.Pid();
        ASSERT_GT(program, 0);
        std::map<std::string, std::string> properties;
        const auto deadline = std::chrono::steady_clock::now() + 30s;
        while (properties.empty() && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(50ms);
            properties =
                OwnStreamProperties(this->server_.Address(), this->server_.Folder(), program);
        }
        EXPECT_EQ(properties["application.name"], c.name);
        EXPECT_EQ(properties["application.icon_name"], c.icon);
        EXPECT_EQ(properties["media.role"], c.role);
        child.Signal(SIGUSR1);
        EXPECT_TRUE(child.WaitFor(30s)) << "the program did not end when told";
    }
}

// The private PipeWire stack takes no device: on a desktop its session manager's monitors would
// take the real sound card, and the card could then become the default sink.
TEST(PrivatePipeWire, ItsSessionManagerLoadsNoDeviceMonitor) {
    testing::PipeWireServer server;
    ASSERT_TRUE(server.Ready()) << "no private PipeWire stack";
    const std::vector<std::string> scripts = server.LoadedScripts();
    // Without the scripts it did load, the check below would pass whatever the log said.
    // (suspend-node.lua is one of those, top-level in WirePlumber 0.4, under node/ in 0.5.)
    ASSERT_TRUE(std::any_of(scripts.begin(), scripts.end(), [](const std::string& script) {
        return script.ends_with("suspend-node.lua");
    })) << "the session manager's log does not name the scripts it enabled";
    for (const std::string& script : scripts) {
        EXPECT_FALSE(script.starts_with("monitors/")) << "the session manager loaded " << script;
    }
}

}  // namespace
}  // namespace brindal::playback

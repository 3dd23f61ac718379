// A start with no sound server and no sound device: it fails quickly with its reason, leaves the
// piece open to a scan, the sound libraries print nothing on the program's standard error, and
// no other program is started: not a JACK server, which JACK's library starts by itself when
// none runs.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <set>
#include <string>
#include <utility>

#include "playback/fluidsynth/fluidsynth_service.h"
#include "playback/player.h"
#include "tests/support/midi_bytes.h"
#include "tests/support/recording_controls.h"
#include "tests/support/scoped_variable.h"
#include "tests/support/temp_folder.h"

namespace brindal::playback {
namespace {

using testing::Events;
using testing::RecordingControls;
using testing::ScopedVariable;
using testing::Smf;
using testing::TempFolder;

class NoSoundServer : public ::testing::Test {
  protected:
    TempFolder folder_;
    // An ALSA configuration that defines no device, so that the start fails the same way on a
    // machine with a sound card; each case names a sound server that is not there.
    ScopedVariable alsa_config_{"ALSA_CONFIG_PATH", folder_.WriteText("asound.conf", "").string()};
    // JACK's library would start the server that ~/.jackdrc names (JACK 2), or the first jackd
    // on the path (JACK 1): both are a stand-in that leaves a mark when it runs.
    std::filesystem::path started_ = folder_.Path() / "jackd-started";
    std::filesystem::path jackd_ = MakeExecutable(
        folder_.WriteText("bin/jackd", "#!/bin/sh\necho \"$@\" >> '" + started_.string() + "'\n"));
    ScopedVariable home_{"HOME", folder_.Path().string()};
    std::filesystem::path jackdrc_ = folder_.WriteText(".jackdrc", jackd_.string() + " -d dummy\n");
    ScopedVariable path_{"PATH", (folder_.Path() / "bin").string() + ":/usr/bin:/bin"};
    ScopedVariable jack_may_start_{"JACK_NO_START_SERVER", std::nullopt};

    static std::filesystem::path MakeExecutable(const std::filesystem::path& file) {
        std::filesystem::permissions(file, std::filesystem::perms::owner_all);
        return file;
    }

    // What JACK keeps in the shared-memory folder: its servers' sockets and its metadata.
    static std::set<std::string> JackEntries() {
        std::set<std::string> names;
        std::error_code ignored;
        for (const auto& entry : std::filesystem::directory_iterator("/dev/shm", ignored)) {
            const std::string name = entry.path().filename().string();
            if (name.rfind("jack", 0) == 0) {
                names.insert(name);
            }
        }
        return names;
    }

    // Runs `step` with standard error going to a file, and returns what was written there.
    template <typename Step>
    std::string StandardErrorOf(Step step) {
        const std::filesystem::path file = folder_.Path() / "stderr.txt";
        const int saved = ::dup(STDERR_FILENO);
        const int capture = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ::dup2(capture, STDERR_FILENO);
        ::close(capture);
        step();
        ::dup2(saved, STDERR_FILENO);
        ::close(saved);
        std::ifstream in(file);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
};

// A socket left behind by a server that has ended: it refuses every connection.
std::string LeftSocket(const std::filesystem::path& path) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    path.string().copy(address.sun_path, sizeof(address.sun_path) - 1);
    ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address));
    ::close(fd);
    return "unix:" + path.string();
}

TEST_F(NoSoundServer, AStartFailsWithItsReasonAndTheLibrariesStayQuiet) {
    const std::filesystem::path piece = folder_.Write(
        "piece.mid", Smf(0, 480, {Events{}.NoteOn(0, 0, 60).NoteOff(480, 0, 60).End()}));
    const std::set<std::string> jack_before = JackEntries();
    const std::pair<const char*, std::string> servers[] = {
        {"nothing at the address", "unix:" + (folder_.Path() / "nobody-listens").string()},
        {"a socket left by a server that ended", LeftSocket(folder_.Path() / "left")},
    };
    for (const auto& [what, address] : servers) {
        SCOPED_TRACE(what);
        ScopedVariable server("PULSE_SERVER", address);
        FluidSynthService service;
        RecordingControls controls;
        Player player(service, controls);
        // Twice: the second start tries the outputs again.
        for (int start = 0; start < 2; ++start) {
            const std::string printed = StandardErrorOf([&] { player.StartPlay(piece); });
            EXPECT_EQ(printed, "") << "start " << start;
            EXPECT_EQ(controls.problem, "No sound output available");
            // The piece itself was found playable, so it can still be scanned.
            EXPECT_TRUE(controls.file_scan);
            EXPECT_FALSE(player.HasGraph());
        }
    }
    EXPECT_FALSE(std::filesystem::exists(started_)) << "a JACK server was started";
    EXPECT_EQ(JackEntries(), jack_before) << "JACK wrote to /dev/shm";
}

}  // namespace
}  // namespace brindal::playback

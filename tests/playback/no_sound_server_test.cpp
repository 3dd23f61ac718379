// A start with no sound server and no sound device: it fails quickly with its reason, leaves the
// piece open to a scan, and the sound libraries print nothing on the program's standard error.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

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
    // No server at this address, and an ALSA configuration that defines no device, so the start
    // fails the same way on a machine with a sound card.
    ScopedVariable pulse_server_{"PULSE_SERVER",
                                 "unix:" + (folder_.Path() / "nobody-listens").string()};
    ScopedVariable alsa_config_{"ALSA_CONFIG_PATH", folder_.WriteText("asound.conf", "").string()};
    ScopedVariable no_jack_start_{"JACK_NO_START_SERVER", "1"};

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

TEST_F(NoSoundServer, AStartFailsWithItsReasonAndTheLibrariesStayQuiet) {
    const std::filesystem::path piece = folder_.Write(
        "piece.mid", Smf(0, 480, {Events{}.NoteOn(0, 0, 60).NoteOff(480, 0, 60).End()}));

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

}  // namespace
}  // namespace brindal::playback

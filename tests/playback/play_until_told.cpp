// Plays the file named by its first argument through the real player, with the soundfont that a
// second argument names or the system's, says on standard output that it plays (or why not),
// and returns from main at SIGUSR1: the player, its graph and the service then go as they do when
// the window closes and the program ends.
#include <signal.h>

#include <cstdio>
#include <utility>

#include "playback/fluidsynth/fluidsynth_service.h"
#include "playback/player.h"
#include "tests/support/recording_controls.h"

int main(int argc, char* argv[]) {
    if (argc != 2 && argc != 3) {
        return 2;
    }
    // Blocked before any thread starts, so that every thread leaves it to sigwait.
    sigset_t told;
    sigemptyset(&told);
    sigaddset(&told, SIGUSR1);
    pthread_sigmask(SIG_BLOCK, &told, nullptr);

    brindal::playback::FluidSynthSetup setup;
    if (argc == 3) {
        setup.soundfont = argv[2];
    }
    brindal::playback::FluidSynthService service(std::move(setup));
    brindal::testing::RecordingControls controls;
    brindal::playback::Player player(service, controls);
    player.StartPlay(argv[1]);
    std::printf("%s\n", player.Playing() ? "playing" : controls.problem.c_str());
    std::fflush(stdout);
    int signal = 0;
    sigwait(&told, &signal);
    player.ReleasePlayer();
    return 0;
}

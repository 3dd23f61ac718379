// How long a stalled sound server (SIGSTOP) holds the window, as the program meets it: the first
// "Midi file" after the start, the sound module and the soundfont loaded then; a later one; "Stop
// Play"; and "Exit", from the click to the end of the process. Each round is a fresh process of
// its own, so that each first start loads the module again; the figures are each round's and the
// worst, against the bounds that the user is promised.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "app/sound_module_service.h"
#include "playback/player.h"
#include "tests/support/pulse_server.h"
#include "tests/support/recording_controls.h"
#include "tests/support/sound_pieces.h"

namespace {

using namespace std::chrono_literals;
using brindal::app::SoundModuleService;
using brindal::playback::Player;
using brindal::testing::RecordingControls;
using Clock = std::chrono::steady_clock;

constexpr int kRounds = 6;

double Ms(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

long long Now() {
    return std::chrono::duration_cast<std::chrono::microseconds>(Clock::now().time_since_epoch())
        .count();
}

template <typename Step>
double MsOf(Step step) {
    const auto start = Clock::now();
    step();
    return Ms(Clock::now() - start);
}

// The parent's private server, stopped and resumed by its process id.
class Server {
  public:
    explicit Server(pid_t pid) : pid_(pid) {}
    void Pause() const { kill(pid_, SIGSTOP); }
    void Resume() const { kill(pid_, SIGCONT); }

  private:
    pid_t pid_;
};

// One round, in this process, on the server that PULSE_SERVER names: prints the first start's,
// the later start's and the stop's times in milliseconds, then the moment "Exit" began, and ends
// the way the window's close does, leaving the server stopped.
int Round(const Server& server, const std::string& piece) {
    SoundModuleService service({QStringLiteral(BRINDAL_SOUND_MODULE_FILE)});
    RecordingControls controls;
    Player player(service, controls);

    server.Pause();
    const double first = MsOf([&] { player.StartPlay(piece); });
    const double later = MsOf([&] { player.StartPlay(piece); });
    server.Resume();

    player.StartPlay(piece);
    if (!player.Playing()) {
        std::fprintf(stderr, "no start: %s\n", controls.problem.c_str());
        return 1;
    }
    std::this_thread::sleep_for(500ms);
    server.Pause();
    std::this_thread::sleep_for(300ms);
    const double stop = MsOf([&] { player.StopPlay(); });

    player.StartPlay(piece);
    server.Resume();
    player.StartPlay(piece);
    std::this_thread::sleep_for(500ms);
    server.Pause();
    std::this_thread::sleep_for(300ms);
    std::printf("%.1f %.1f %.1f %lld\n", first, later, stop, Now());
    std::fflush(stdout);
    // What "Exit" does: the player goes, then the program returns from main.
    player.ReleasePlayer();
    return 0;
}

}  // namespace

int main(int argc, char* argv[]) {
    if (argc == 4 && std::string(argv[1]) == "round") {
        return Round(Server(std::atoi(argv[2])), argv[3]);
    }
    brindal::testing::PulseServer server;
    if (!server.Ready()) {
        std::fprintf(stderr, "no private sound server\n");
        return 1;
    }
    const std::string piece = (server.Folder() / "long.mid").string();
    std::ofstream(piece, std::ios::binary) << [] {
        const auto bytes = brindal::testing::HeldChord(60.0);
        return std::string(bytes.begin(), bytes.end());
    }();
    std::printf(
        "stalled server: first start, later start, Stop Play, Exit to the process's end "
        "(ms; bounds 2000, 2000, 333, 333)\n");
    std::vector<double> worst(4, 0.0);
    for (int round = 0; round < kRounds; ++round) {
        const std::filesystem::path said = server.Folder() / "said.txt";
        const pid_t child = brindal::testing::Spawn(
            {"/proc/self/exe", "round", std::to_string(server.Pid()), piece}, said);
        int status = 0;
        waitpid(child, &status, 0);
        const long long ended = Now();
        Server(server.Pid()).Resume();
        std::ifstream in(said);
        double figures[3] = {};
        long long exit_began = 0;
        if (!(in >> figures[0] >> figures[1] >> figures[2] >> exit_began)) {
            std::printf("round %d: no figures (status %d)\n", round, status);
            return 1;
        }
        const double exit_ms = static_cast<double>(ended - exit_began) / 1000.0;
        std::printf("round %d: %7.1f %7.1f %7.1f %7.1f\n", round, figures[0], figures[1],
                    figures[2], exit_ms);
        for (int i = 0; i < 3; ++i) {
            worst[i] = std::max(worst[i], figures[i]);
        }
        worst[3] = std::max(worst[3], exit_ms);
    }
    std::printf("worst:   %7.1f %7.1f %7.1f %7.1f\n", worst[0], worst[1], worst[2], worst[3]);
    return 0;
}

#include "playback/player.h"

namespace brindal::playback {
namespace {

// The graph is to be ready this much before the start's limit, which leaves the time for what a
// start that failed does after its wait.
constexpr std::chrono::milliseconds kAfterTheWait{100};

}  // namespace

Player::Player(MediaService& service, PlayerControls& controls)
    : service_(service), controls_(controls) {}

void Player::StartPlay(const std::filesystem::path& CurrentFile) {
    // Everything the start does counts: the old graph's end, the sound module's and the
    // soundfont's loading the first time, and the wait on the sound server.
    const ReadyBy ready_by = std::chrono::steady_clock::now() + kStartLimit - kAfterTheWait;
    try {
        // The old graph goes first, so that its music stops before the new one is rendered.
        graph_.reset();
        graph_ = service_.CreateGraph();
        graph_->RenderFile(CurrentFile, ready_by);
        graph_->Run();
        Playing_ = true;
        controls_.SetPlayTimerEnabled(true);
        controls_.SetFileScanEnabled(true);
        controls_.SetFileGetEnabled(false);
        controls_.SetStopItEnabled(true);
        controls_.ShowPlaybackProblem({});
    } catch (const PlaybackError& error) {
        // A graph looks for a sound output only once it has found the file playable, so the
        // scan, which needs no sound, stays open to a file that failed for want of one alone.
        if (graph_ && error.failure() == PlaybackFailure::NoSoundOutput) {
            FailForWantOfSound(error.what());
        } else {
            FailToStart(error.what());
        }
    } catch (const std::exception&) {
        FailToStart(FailureText(PlaybackFailure::NotPlayable));
    }
}

void Player::FailForWantOfSound(std::string_view reason) {
    controls_.SetFileScanEnabled(true);
    controls_.SetFileGetEnabled(false);
    controls_.SetStopItEnabled(false);
    ReleasePlayer();
    controls_.ShowPlaybackProblem(reason);
}

void Player::FailToStart(std::string_view reason) {
    controls_.SetFileScanEnabled(false);
    controls_.SetFileGetEnabled(false);
    controls_.SetStopItEnabled(false);
    ReleasePlayer();
    controls_.ShowPlaybackProblem(reason);
}

void Player::StopPlay() {
    if (!graph_) {
        return;
    }
    controls_.SetPlayTimerEnabled(false);
    try {
        graph_->Stop();
    } catch (const std::exception&) {
        // A graph that will not stop is dropped, which silences it all the same.
        ReleasePlayer();
    }
}

void Player::playTimer_Timer() {
    if (!Playing_) {
        return;
    }
    // A start that failed while an earlier piece was being polled left no graph behind: that
    // piece is over, so the poll ends here as it would at the piece's end.
    try {
        if (graph_ && !ReachedTheEnd()) {
            return;
        }
    } catch (const PlaybackError& error) {
        // The piece could not go on after all: the same as a start that failed.
        Playing_ = false;
        controls_.SetPlayTimerEnabled(false);
        FailToStart(error.what());
        return;
    }
    StopPlay();
    Playing_ = false;
    controls_.SetPlayTimerEnabled(false);
}

bool Player::ReachedTheEnd() const {
    // A graph that cannot tell where it is (a lost device, say) has nothing more to play for the
    // poll to wait for; only a piece the synthesizer could not load is reported.
    try {
        return graph_->CurrentPosition() >= graph_->Duration();
    } catch (const PlaybackError& error) {
        if (error.failure() == PlaybackFailure::NotLoaded) {
            throw;
        }
        return true;
    } catch (const std::exception&) {
        return true;
    }
}

void Player::ReleasePlayer() {
    graph_.reset();
}

}  // namespace brindal::playback

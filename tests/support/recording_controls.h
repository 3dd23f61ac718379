#pragma once

#include <string>
#include <string_view>

#include "playback/player.h"

namespace brindal::testing {

// The window's controls as plain flags, in the state a freshly chosen file leaves them.
struct RecordingControls : playback::PlayerControls {
    void SetFileGetEnabled(bool on) override { file_get = on; }
    void SetFileScanEnabled(bool on) override { file_scan = on; }
    void SetStopItEnabled(bool on) override { stop_it = on; }
    void SetPlayTimerEnabled(bool on) override { play_timer = on; }
    void ShowPlaybackProblem(std::string_view reason) override { problem = reason; }

    bool file_get = true;
    bool file_scan = false;
    bool stop_it = false;
    bool play_timer = false;
    std::string problem = "(none yet)";
};

}  // namespace brindal::testing

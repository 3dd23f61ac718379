#pragma once

// PulseAudio's own server is installed for the tests only where that removes nothing: on a
// desktop whose sound is PipeWire's (GNOME's), installing it would replace the desktop's audio,
// so it is left out. The tests that start one then skip, saying why, and all others run.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>
#include <sstream>
#include <string>

namespace brindal::testing {

// Why the tests on PulseAudio's server cannot run here; nothing when they can.
inline std::optional<std::string> WhyNoPulseAudio() {
    const char* path = std::getenv("PATH");
    std::istringstream folders(path != nullptr ? path : "");
    for (std::string folder; std::getline(folders, folder, ':');) {
        if (!folder.empty() && ::access((folder + "/pulseaudio").c_str(), X_OK) == 0) {
            return std::nullopt;
        }
    }
    return "PulseAudio's server (pulseaudio) is not installed: the set-up leaves it out where "
           "installing it would remove the desktop's PipeWire audio";
}

}  // namespace brindal::testing

// In a test's body or SetUp: skips the test, with the reason, when PulseAudio's server is not
// installed.
#define BRINDAL_SKIP_WITHOUT_PULSEAUDIO()                                     \
    if (const auto why_no_pulseaudio = ::brindal::testing::WhyNoPulseAudio()) \
    GTEST_SKIP() << *why_no_pulseaudio

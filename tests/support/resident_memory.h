#pragma once

// The resident memory of the test's own process, read from /proc, for tests that show memory
// staying flat without timing anything.

#include <fstream>
#include <string>

namespace brindal::testing {

// Peak and current resident memory of this process, in KiB.
struct Memory {
    long peak = 0;
    long now = 0;
};

inline Memory ReadMemory() {
    Memory memory;
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.starts_with("VmHWM:")) {
            memory.peak = std::stol(line.substr(6));
        } else if (line.starts_with("VmRSS:")) {
            memory.now = std::stol(line.substr(6));
        }
    }
    return memory;
}

// Starts a new peak, so that the next reading's peak belongs to what ran in between.
inline void ResetPeakMemory() {
    std::ofstream("/proc/self/clear_refs") << "5";
}

}  // namespace brindal::testing

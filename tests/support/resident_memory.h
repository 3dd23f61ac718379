#pragma once

// The resident memory and address space of the test's own process, read from /proc, for tests
// that show memory staying flat without timing anything, or that leave little room on purpose.

#include <cstdint>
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

// This process's address space in bytes, as RLIMIT_AS counts it.
inline std::uint64_t AddressSpaceBytes() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.starts_with("VmSize:")) {
            return std::stoull(line.substr(7)) * 1024;
        }
    }
    return 0;
}

// Starts a new peak, so that the next reading's peak belongs to what ran in between.
inline void ResetPeakMemory() {
    std::ofstream("/proc/self/clear_refs") << "5";
}

}  // namespace brindal::testing

/*
 * Counts the cores in the process's affinity mask on Linux, falling back to the standard library's
 * count elsewhere or when that query fails.
 */
#include "list_command/jobs.h"

#ifdef __linux__
#include <sched.h>
#endif

#include <thread>

namespace brindal::list_command {

unsigned UsableCores() {
#ifdef __linux__
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0) {
        return static_cast<unsigned>(CPU_COUNT(&set));
    }
#endif
    const unsigned cores = std::thread::hardware_concurrency();
    // The library may return 0 when it cannot tell.
    return cores > 0 ? cores : 1;
}

}  // namespace brindal::list_command

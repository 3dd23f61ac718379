#include "playback/fluidsynth/thread_room.h"

#ifdef BRINDAL_WITH_OPENMP
#include <omp.h>
#endif
#include <pthread.h>

#include "address_space/address_space.h"
#include "playback/fluidsynth/soundfont_samples.h"

namespace brindal::playback {
namespace {

// The address space that glibc reserves for a thread's own malloc arena on 64-bit systems (and
// 1 MiB on 32-bit ones).
constexpr std::size_t kArena = sizeof(void*) * (8u << 20);

}  // namespace

std::size_t ThreadStack() {
    std::size_t stack = 8u << 20;
#ifdef __GLIBC__
    pthread_attr_t attributes;
    if (pthread_getattr_default_np(&attributes) == 0) {
        pthread_attr_getstacksize(&attributes, &stack);
        pthread_attr_destroy(&attributes);
    }
#endif
    return stack;
}

bool BoundLoadingThreads(const std::string& soundfont) {
    const auto samples = static_cast<std::size_t>(LoadedSampleBytes(soundfont));
#ifndef BRINDAL_WITH_OPENMP
    // A library without OpenMP loads on the calling thread alone; a file whose samples could
    // not be counted is left to the library.
    return samples == 0 || AddressSpaceFree(samples);
#else
    const std::size_t per_thread = ThreadStack() + kArena;
    // The team the library would have had, read before the first bound changes it.
    static const int all_threads = omp_get_max_threads();
    // The calling thread is one of the team and needs no room of its own. glibc reserves twice
    // an arena's room for a moment while it makes one, which the last term allows for.
    int threads = all_threads;
    while (threads > 1 && !AddressSpaceFree(static_cast<std::size_t>(threads - 1) * per_thread +
                                            kArena + samples)) {
        --threads;
    }
    omp_set_num_threads(threads);
    return threads > 1 || samples == 0 || AddressSpaceFree(samples);
#endif
}

}  // namespace brindal::playback

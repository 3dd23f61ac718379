#pragma once

#include <cstddef>
#include <string>

namespace brindal::playback {

// The stack that a new thread of the process gets, in bytes.
std::size_t ThreadStack();

// libfluidsynth decodes a compressed (SF3) soundfont's samples on OpenMP's threads, one for each
// processor unless told otherwise, and libvorbis, which decodes them, does not check its
// allocations: a thread that finds no memory ends the program. Each of those threads takes its
// stack and, at its first allocation, a malloc arena of its own, so under a limit on the address
// space the threads themselves can leave the decoding without room. This gives the loading of
// `soundfont` on the calling thread as many threads as the free address space holds beside room
// for the samples as they are once loaded, and false when there is room for no more than the
// calling thread and not for the samples either.
bool BoundLoadingThreads(const std::string& soundfont);

}  // namespace brindal::playback

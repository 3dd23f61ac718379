/*
 * Probes the platform's virtual memory calls for one contiguous range, so the answer holds only
 * for that moment, and a size of zero gives false.
 */
#include "address_space/address_space.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/mman.h>
#endif

namespace brindal {

bool AddressSpaceFree(std::size_t bytes) {
#ifdef _WIN32
    void* reserved = VirtualAlloc(nullptr, bytes, MEM_RESERVE, PAGE_NOACCESS);
    if (reserved == nullptr) {
        return false;
    }
    // MEM_RELEASE demands a size of 0.
    VirtualFree(reserved, 0, MEM_RELEASE);
#else
    void* reserved =
        mmap(nullptr, bytes, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (reserved == MAP_FAILED) {
        return false;
    }
    munmap(reserved, bytes);
#endif
    return true;
}

}  // namespace brindal

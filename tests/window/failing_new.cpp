// The program's operator new and delete for a test that must see an allocation fail. Linked
// into that test alone; every allocation goes to malloc and free as before.
#include "tests/window/failing_new.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace brindal::testing {
namespace {

std::atomic<std::size_t> failFrom{0};
std::atomic<bool> failed{false};

void* Allocate(std::size_t bytes) {
    std::size_t armed = failFrom.load(std::memory_order_relaxed);
    if (armed != 0 && bytes >= armed && failFrom.compare_exchange_strong(armed, 0)) {
        failed = true;
        return nullptr;
    }
    return std::malloc(bytes == 0 ? 1 : bytes);
}

}  // namespace

void FailNextAllocationOf(std::size_t bytes) {
    failed = false;
    failFrom = bytes;
}

bool AllocationFailed() {
    return failed;
}

}  // namespace brindal::testing

using brindal::testing::Allocate;

void* operator new(std::size_t bytes) {
    if (void* memory = Allocate(bytes)) {
        return memory;
    }
    throw std::bad_alloc();
}
void* operator new[](std::size_t bytes) {
    return operator new(bytes);
}
void* operator new(std::size_t bytes, const std::nothrow_t&) noexcept {
    return Allocate(bytes);
}
void* operator new[](std::size_t bytes, const std::nothrow_t&) noexcept {
    return Allocate(bytes);
}
void operator delete(void* memory) noexcept {
    std::free(memory);
}
void operator delete[](void* memory) noexcept {
    std::free(memory);
}
void operator delete(void* memory, std::size_t) noexcept {
    std::free(memory);
}
void operator delete[](void* memory, std::size_t) noexcept {
    std::free(memory);
}
void operator delete(void* memory, const std::nothrow_t&) noexcept {
    std::free(memory);
}
void operator delete[](void* memory, const std::nothrow_t&) noexcept {
    std::free(memory);
}

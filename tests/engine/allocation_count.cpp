#include "tests/engine/allocation_count.hpp"

#include <cstdlib>
#include <new>

namespace {

thread_local long openCount = -1;  // -1: not counting

void* allocate(std::size_t size) noexcept {
    if (openCount >= 0) ++openCount;
    return std::malloc(size ? size : 1);
}

}  // namespace

namespace engine {

AllocationCount::AllocationCount() : outer_(openCount) {
    openCount = 0;
}

AllocationCount::~AllocationCount() {
    openCount = outer_ >= 0 ? outer_ + openCount : -1;
}

long AllocationCount::allocations() const {
    return openCount;
}

}  // namespace engine

// Every form, so that what one form allocates another may free (a mismatch is what the address
// sanitizer reports). The aligned forms stay the library's: they pair only with each other.
void* operator new(std::size_t size) {
    if (void* p = allocate(size)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
    return operator new(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    return allocate(size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    return allocate(size);
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete(void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}

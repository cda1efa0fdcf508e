#include "bench/AllocationCounter.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {
std::atomic<uint64_t> own{0};
std::atomic<uint64_t> library{0};
}  // namespace

namespace bench {
uint64_t ownAllocations() { return own.load(std::memory_order_relaxed); }
uint64_t libraryAllocations() { return library.load(std::memory_order_relaxed); }
}  // namespace bench

#if !defined(__SANITIZE_ADDRESS__)   // the sanitizer has its own allocator: nothing is counted there
// The linker's bounds of this program's code.
extern "C" char __executable_start;
extern "C" char etext;

extern "C" void* __libc_malloc(size_t);
extern "C" void* __libc_calloc(size_t, size_t);
extern "C" void* __libc_realloc(void*, size_t);

static void countMalloc(void* caller) {
    bool ours = caller >= static_cast<void*>(&__executable_start) && caller < static_cast<void*>(&etext);
    (ours ? own : library).fetch_add(1, std::memory_order_relaxed);
}

// The pairs below free with free(), which is right for memory from malloc; GCC cannot see that
// through the replacement.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(size_t size) {
    own.fetch_add(1, std::memory_order_relaxed);
    if (void* p = __libc_malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void* operator new[](size_t size) { return operator new(size); }
void* operator new(size_t size, const std::nothrow_t&) noexcept {
    own.fetch_add(1, std::memory_order_relaxed);
    return __libc_malloc(size ? size : 1);
}
void* operator new[](size_t size, const std::nothrow_t& tag) noexcept { return operator new(size, tag); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }
void operator delete[](void* p, size_t) noexcept { std::free(p); }

extern "C" {
void* malloc(size_t size) {
    countMalloc(__builtin_return_address(0));
    return __libc_malloc(size);
}
void* calloc(size_t count, size_t size) {
    countMalloc(__builtin_return_address(0));
    return __libc_calloc(count, size);
}
void* realloc(void* p, size_t size) {
    countMalloc(__builtin_return_address(0));
    return __libc_realloc(p, size);
}
}
#endif

#include "support/allocation_count.h"

#include <atomic>
#include <cstdlib>
#include <new>

// The counting operator new below hands out malloc memory; GCC cannot see that the matching
// operator delete frees it the same way and warns at every inlined new/delete pair.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

namespace {

std::atomic<long long> g_allocations{0};

}  // namespace

void* operator new(size_t size) {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, size_t) noexcept {
    std::free(p);
}

namespace vh::bench {

long long allocationCount() {
    return g_allocations.load(std::memory_order_relaxed);
}

}  // namespace vh::bench

#include "support/AllocationCounter.h"

#include <cstddef>
#include <cstdio> // defines __GLIBC__ on glibc

#if defined(__has_feature)
 #if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
  #define K407_SANITIZED 1
 #endif
#endif

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
 #define K407_SANITIZED 1
#endif

#if defined(__GLIBC__) && ! defined(K407_SANITIZED)
 #define K407_COUNT_ALLOCATIONS 1
#else
 #define K407_COUNT_ALLOCATIONS 0
#endif

namespace
{
thread_local bool counting = false;
thread_local long allocations = 0;

[[maybe_unused]] inline void noteAllocation()
{
    if (counting)
        ++allocations;
}
} // namespace

#if K407_COUNT_ALLOCATIONS
// The test executable interposes the C allocator's entry points and forwards them to glibc's own
// implementation, counting the calls of a thread that has a counter alive. Everything still uses
// the one glibc allocator, so memory may be freed through either name.
extern "C"
{
void* __libc_malloc (std::size_t);
void* __libc_calloc (std::size_t, std::size_t);
void* __libc_realloc (void*, std::size_t);
void __libc_free (void*);

void* malloc (std::size_t size) noexcept
{
    noteAllocation();
    return __libc_malloc (size);
}

void* calloc (std::size_t n, std::size_t size) noexcept
{
    noteAllocation();
    return __libc_calloc (n, size);
}

void* realloc (void* p, std::size_t size) noexcept
{
    noteAllocation();
    return __libc_realloc (p, size);
}

void free (void* p) noexcept
{
    __libc_free (p);
}
}
#endif

ScopedAllocationCounter::ScopedAllocationCounter() : wasCounting (counting), startCount (allocations)
{
    counting = true;
}

ScopedAllocationCounter::~ScopedAllocationCounter()
{
    counting = wasCounting;
}

long ScopedAllocationCounter::count() const
{
    return allocations - startCount;
}

bool ScopedAllocationCounter::available()
{
    return K407_COUNT_ALLOCATIONS != 0;
}

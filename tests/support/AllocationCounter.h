#pragma once

// Counts heap allocations (malloc, calloc, realloc and everything built on them, operator new and
// the framework's heap blocks included) made by the current thread while an instance is alive.
// Works on glibc without sanitizers (which bring their own allocator); elsewhere `available`
// is false and the count stays 0, so tests skip their allocation checks.
class ScopedAllocationCounter
{
public:
    ScopedAllocationCounter();
    ~ScopedAllocationCounter();

    ScopedAllocationCounter (const ScopedAllocationCounter&) = delete;
    ScopedAllocationCounter& operator= (const ScopedAllocationCounter&) = delete;

    long count() const;

    static bool available();

private:
    bool wasCounting;
    long startCount;
};

#define SKIP_UNLESS_ALLOCATIONS_ARE_COUNTED()                                        \
    if (! ScopedAllocationCounter::available())                                      \
        GTEST_SKIP() << "allocations cannot be counted in this build"

#pragma once

// Counts heap allocations (malloc, calloc, realloc and everything built on them, operator new and
// the framework's heap blocks included) made by the current thread while an instance is alive.
class ScopedAllocationCounter
{
public:
    ScopedAllocationCounter();
    ~ScopedAllocationCounter();

    ScopedAllocationCounter (const ScopedAllocationCounter&) = delete;
    ScopedAllocationCounter& operator= (const ScopedAllocationCounter&) = delete;

    long count() const;

private:
    bool wasCounting;
    long startCount;
};

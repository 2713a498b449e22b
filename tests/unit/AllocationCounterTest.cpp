/*
 * Checks the counter against known allocations step by step, each total building on the one
 * before.
 */
#include "support/AllocationCounter.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

namespace
{
void* volatile sink = nullptr; // keeps the compiler from dropping the allocations below
}

TEST (ScopedAllocationCounter, CountsTheAllocationsOfItsThread)
{
    SKIP_UNLESS_ALLOCATIONS_ARE_COUNTED();

    ScopedAllocationCounter counter;
    EXPECT_EQ (counter.count(), 0);

    void* raw = std::malloc (64);
    sink = raw;
    std::free (raw);
    // Still 1, because freeing is not counted.
    EXPECT_EQ (counter.count(), 1);

    auto owned = std::make_unique<double[]> (32);
    sink = owned.get();
    EXPECT_EQ (counter.count(), 2);

    juce::AudioBuffer<double> buffer (2, 256); // the framework's heap blocks
    sink = buffer.getWritePointer (0);
    // A lower bound, as the buffer may allocate more than once.
    EXPECT_GE (counter.count(), 3);

    {
        // A nested counter starts from zero, whatever the outer one has counted.
        ScopedAllocationCounter inner;
        EXPECT_EQ (inner.count(), 0);
    }

    const auto before = counter.count();
    buffer.setSize (2, 128, false, false, true); // shrinking without reallocating
    EXPECT_EQ (counter.count(), before);
}

/*
 * Manages one heap block whose capacity is tracked apart from the size in use, so shrinking and
 * growing again within it allocates nothing. Both the copying and the moving constructor start
 * from the empty member defaults and leave the work to the matching assignment.
 */
#include "dsp/stk/FrameBuffer.h"

#include <algorithm>
#include <utility>

namespace stk
{

FrameBuffer::FrameBuffer (std::uint64_t n, double fill)
{
    resize (n, fill);
}

FrameBuffer::FrameBuffer (const FrameBuffer& other)
{
    *this = other;
}

FrameBuffer::FrameBuffer (FrameBuffer&& other) noexcept
{
    *this = std::move (other);
}

FrameBuffer& FrameBuffer::operator= (const FrameBuffer& other)
{
    if (this != &other)
    {
        if (other.numValues > numAllocated)
        {
            // The new block is allocated before the old one is freed, so a failed allocation
            // leaves this buffer as it was.
            data.reset (new double[other.numValues]);
            numAllocated = other.numValues;
        }

        std::copy (other.data.get(), other.data.get() + other.numValues, data.get());
        numFrames = other.numFrames;
        numChannels = other.numChannels;
        numValues = other.numValues;
    }

    return *this;
}

FrameBuffer& FrameBuffer::operator= (FrameBuffer&& other) noexcept
{
    if (this != &other)
    {
        data = std::move (other.data);
        // The source ends up as a valid empty buffer with one channel and capacity 0, so a later
        // resize allocates afresh.
        numFrames = std::exchange (other.numFrames, 0);
        numChannels = std::exchange (other.numChannels, 1u);
        numValues = std::exchange (other.numValues, 0);
        numAllocated = std::exchange (other.numAllocated, 0);
    }

    return *this;
}

void FrameBuffer::resize (std::uint64_t n, double fill)
{
    const auto values = static_cast<std::size_t> (n);

    if (values > numAllocated)
    {
        data.reset(); // old contents are not kept: free first so the peak holds one block
        data.reset (new double[values]);
        numAllocated = values;
    }

    numFrames = n;
    numChannels = 1;
    numValues = values;
    std::fill (data.get(), data.get() + numValues, fill);
}

} // namespace stk

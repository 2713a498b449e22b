#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

namespace stk
{

// State storage of the signal classes: one channel of doubles on the heap. The storage only grows:
// resizing to a smaller size keeps it and uses its start.
class FrameBuffer
{
public:
    explicit FrameBuffer (std::uint64_t numFrames = 0, double fill = 0.0);
    FrameBuffer (const FrameBuffer& other);
    FrameBuffer (FrameBuffer&& other) noexcept;
    FrameBuffer& operator= (const FrameBuffer& other);
    FrameBuffer& operator= (FrameBuffer&& other) noexcept;
    ~FrameBuffer() = default;

    // Frame count and size become n, channel count 1; reallocates only when n exceeds the capacity
    // (old contents are not kept then); then writes `fill` into all n values.
    void resize (std::uint64_t n, double fill = 0.0);

    double& operator[] (std::size_t index) noexcept { return data[index]; }
    double operator[] (std::size_t index) const noexcept { return data[index]; }

    std::uint64_t frames() const noexcept { return numFrames; }
    unsigned int channels() const noexcept { return numChannels; }
    std::size_t size() const noexcept { return numValues; }
    std::size_t capacity() const noexcept { return numAllocated; }
    bool empty() const noexcept { return numValues == 0; }

    double* getData() noexcept { return data.get(); }
    const double* getData() const noexcept { return data.get(); }

private:
    std::unique_ptr<double[]> data;
    std::uint64_t numFrames = 0;
    unsigned int numChannels = 1;
    std::size_t numValues = 0;
    std::size_t numAllocated = 0;
};

} // namespace stk

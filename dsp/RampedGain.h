#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>

// A block gain whose changes are spread as a straight line over one block. Gains are linear
// factors. The setters may run on any thread while `process` runs on the audio thread.
class RampedGain
{
public:
    // The gain over one block: a line from start to end, or start throughout when steady.
    struct Block
    {
        double start = 1.0, end = 1.0;
        bool steady = true;
    };

    RampedGain() = default;

    // The gain to reach by the end of the next block (not clamped).
    void setTarget (float gain) noexcept;

    // Clamps the gain to [0, 100] and applies it from the next block on without a ramp.
    void setImmediate (float gain) noexcept;

    // Ramps from the current gain to the target over the block; a buffer marked as cleared is
    // left untouched, but the current gain still takes the target.
    void process (juce::AudioBuffer<double>& buffer) noexcept;

    // The next block's gain, for a caller that applies it itself; the current gain takes the
    // target as `process` has it take.
    Block nextBlock() noexcept
    {
        const auto endValue = target.load();
        const auto start = static_cast<double> (static_cast<float> (current.load()));
        const auto end = static_cast<double> (static_cast<float> (endValue));
        current.store (endValue, std::memory_order_release);
        return { start, end, juce::approximatelyEqual (start, end) };
    }

    // What `process` does to the samples with the block's gain: a steady gain of exactly 1 leaves
    // them, 0 clears them, and a buffer marked as cleared is left alone.
    static void apply (juce::AudioBuffer<double>& buffer, Block gain) noexcept;

    std::atomic<double> target { 1.0 };
    std::atomic<double> current { 1.0 };
};

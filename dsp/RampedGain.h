#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>

// A block gain whose changes are spread as a straight line over one block. Gains are linear
// factors. The setters may run on any thread while `process` runs on the audio thread.
class RampedGain
{
public:
    RampedGain() = default;

    // The gain to reach by the end of the next block (not clamped).
    void setTarget (float gain) noexcept;

    // Clamps the gain to [0, 100] and applies it from the next block on without a ramp.
    void setImmediate (float gain) noexcept;

    // Ramps from the current gain to the target over the block; a buffer marked as cleared is
    // left untouched, but the current gain still takes the target.
    void process (juce::AudioBuffer<double>& buffer) noexcept;

    std::atomic<double> target { 1.0 };
    std::atomic<double> current { 1.0 };
};

#pragma once

#include <atomic>

// A meter needle in dB that jumps up at once and falls along a linear ramp. The audio thread rises it
// or aims it at the floor; the message thread advances the ramp. Every field is a whole atomic value;
// a rise that races with an advance may be lost for one tick and is repeated by the next block, so
// the stores need no full fence (release order).
class NeedleLevel
{
    static constexpr auto release = std::memory_order_release;

public:
    void reset (int rampLengthInSamples, double value) noexcept
    {
        rampLength.store (rampLengthInSamples > 0 ? rampLengthInSamples : 0, release);
        current.store (value, release);
        target.store (value, release);
        countdown.store (0, release);
    }

    void rise (double level) noexcept
    {
        current.store (level, release);
        target.store (level, release);
        countdown.store (0, release);
    }

    // Like a linear smoothed value: a new target starts a fresh ramp, the same target changes nothing.
    void setTargetValue (double newTarget) noexcept
    {
        if (newTarget == target.load())
            return;

        const auto length = rampLength.load();
        target.store (newTarget, release);

        if (length <= 0)
        {
            current.store (newTarget, release);
            countdown.store (0, release);
            return;
        }

        step.store ((newTarget - current.load()) / length, release);
        countdown.store (length, release);
    }

    void skip (int numSamples) noexcept
    {
        const auto remaining = countdown.load();

        if (remaining <= 0 || numSamples <= 0)
            return;

        if (numSamples >= remaining)
        {
            current.store (target.load(), release);
            countdown.store (0, release);
            return;
        }

        current.store (current.load() + step.load() * numSamples, release);
        countdown.store (remaining - numSamples, release);
    }

    double getCurrentValue() const noexcept { return current.load(); }

private:
    std::atomic<double> current { 0.0 }, target { 0.0 }, step { 0.0 };
    std::atomic<int> countdown { 0 }, rampLength { 0 };
};

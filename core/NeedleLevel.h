#pragma once

#include <atomic>

// A meter needle in dB that jumps up at once and falls along a linear ramp. The audio thread rises it
// or aims it at the floor; the message thread advances the ramp. Every field is a whole atomic value;
// a rise that races with an advance may be lost for one tick and is repeated by the next block.
class NeedleLevel
{
public:
    void reset (int rampLengthInSamples, double value) noexcept
    {
        rampLength.store (rampLengthInSamples > 0 ? rampLengthInSamples : 0);
        current.store (value);
        target.store (value);
        countdown.store (0);
    }

    void rise (double level) noexcept
    {
        current.store (level);
        target.store (level);
        countdown.store (0);
    }

    // Like a linear smoothed value: a new target starts a fresh ramp, the same target changes nothing.
    void setTargetValue (double newTarget) noexcept
    {
        if (newTarget == target.load())
            return;

        const auto length = rampLength.load();
        target.store (newTarget);

        if (length <= 0)
        {
            current.store (newTarget);
            countdown.store (0);
            return;
        }

        step.store ((newTarget - current.load()) / length);
        countdown.store (length);
    }

    void skip (int numSamples) noexcept
    {
        const auto remaining = countdown.load();

        if (remaining <= 0 || numSamples <= 0)
            return;

        if (numSamples >= remaining)
        {
            current.store (target.load());
            countdown.store (0);
            return;
        }

        current.store (current.load() + step.load() * numSamples);
        countdown.store (remaining - numSamples);
    }

    double getCurrentValue() const noexcept { return current.load(); }

private:
    std::atomic<double> current { 0.0 }, target { 0.0 }, step { 0.0 };
    std::atomic<int> countdown { 0 }, rampLength { 0 };
};

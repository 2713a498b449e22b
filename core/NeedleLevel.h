#pragma once

#include <atomic>
#include <cmath>
#include <limits>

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

    // True when a block whose peak magnitude is `peak` surely cannot rise the needle, that is, when
    // its level, 20 log10 (peak) or -100 dB, cannot exceed the current value. The bound for it is
    // 1e-9 short of the current value's linear value (kept until the value changes), so a peak
    // within it ends more than 8e-9 dB below the current value: far beyond what the logarithm's and
    // the bound's rounding can move (below 1e-11 dB for values within [-100, 1000] dB). False where
    // nothing is sure: outside that range, or for a peak that is not a number. Audio thread only.
    bool cannotRise (double peak) noexcept
    {
        const auto value = current.load();

        if (! (value >= -100.0 && value <= 1000.0))
            return false;

        if (value != boundValue)
        {
            boundValue = value;
            bound = std::pow (10.0, value / 20.0) * (1.0 - 1.0e-9);
        }

        return peak <= bound;
    }

private:
    std::atomic<double> current { 0.0 }, target { 0.0 }, step { 0.0 };
    std::atomic<int> countdown { 0 }, rampLength { 0 };
    double boundValue = std::numeric_limits<double>::quiet_NaN(), bound = 0.0; // the audio thread's
};

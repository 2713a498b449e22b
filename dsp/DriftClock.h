#pragma once

#include <juce_core/juce_core.h>

// Paces a randomly drifting value: a new value is due when it differs from the one applied last and
// a minimum time has passed since then. Times are the 32-bit millisecond counter's integer stamps,
// compared as unsigned differences, so the counter's wrap after 49.7 days changes nothing.
class DriftClock
{
public:
    using Clock = juce::uint32 (*)();

    explicit DriftClock (Clock clockToUse = &juce::Time::getMillisecondCounter) noexcept : clock (clockToUse) {}

    bool isDue (float value, float intervalMs) const noexcept { return isDue (value, intervalMs, clock); }

    // The same with the time read by `now`, called only for a new value: the drifts checked in one
    // block can share one reading of the counter.
    template <typename Now>
    bool isDue (float value, float intervalMs, Now&& now) const noexcept
    {
        return value != applied && (float) (juce::uint32) (now() - stamp) >= intervalMs;
    }

    // The value becomes the applied one, stamped with a new reading of the clock.
    void markApplied (float value) noexcept
    {
        applied = value;
        stamp = clock();
    }

    Clock clock;

private:
    float applied = -1.0f;
    juce::uint32 stamp = 0;
};

/*
 * Each push counts the hold down by one prepared block, lets a linear ramp carry the value towards
 * 0 once the hold has run out, and ends by publishing the ramp's value for readers on other
 * threads. The ramp belongs to the audio side; reset only raises a flag that the next push takes.
 * A new peak during hold or fall starts the hold afresh.
 */
#include "dsp/PeakHolder.h"

#include <cmath>
#include <limits>

PeakHolder::PeakHolder()
{
    setRampLength();
}

void PeakHolder::setRampLength() noexcept
{
    const auto samples = std::floor ((double) releaseMs / 1000.0 * spec.sampleRate);

    // Negative or non-numeric times give an instant fall; absurdly long ones stop at the int range.
    const auto steps = samples > 0.0 ? (int) std::min (samples, (double) std::numeric_limits<int>::max()) : 0;
    ramp.reset (steps);
}

double PeakHolder::samplesPerPush() const noexcept
{
    return (double) juce::jmax ((juce::uint32) 1, spec.maximumBlockSize);
}

void PeakHolder::setReleaseTime (float ms)
{
    releaseMs = ms;
    setRampLength();
    ramp.setCurrentAndTargetValue (restValue);
    published.store (restValue, std::memory_order_relaxed);
}

void PeakHolder::setHoldTime (float ms)
{
    holdMs = ms;
}

void PeakHolder::prepare (const juce::dsp::ProcessSpec& newSpec)
{
    const auto previousRate = spec.sampleRate;
    spec = newSpec;

    if (! (spec.sampleRate > 0.0 && std::isfinite (spec.sampleRate)))
        spec.sampleRate = previousRate;

    // Resetting the ramp's length drops it on its target: a held peak stays, while a falling value
    // lands on 0 at once.
    setRampLength();
    published.store (ramp.getCurrentValue(), std::memory_order_relaxed);
}

void PeakHolder::reset() noexcept
{
    published.store (restValue, std::memory_order_relaxed);
    resetPending.store (true, std::memory_order_release);
}

void PeakHolder::pushValue (double x) noexcept
{
    // A plain read first: the exchange, a locked instruction, only when a reset is pending.
    if (resetPending.load (std::memory_order_relaxed) && resetPending.exchange (false, std::memory_order_acquire))
        ramp.setCurrentAndTargetValue (restValue);

    // One block has passed since the previous push.
    if (holding && ! releasing)
    {
        // A hold of 1000 ms at 44100 Hz is 44100 samples; with blocks of 256 the 173rd push after
        // the peak takes it below 0 and starts the fall.
        holdSamplesLeft -= samplesPerPush();
        releasing = holdSamplesLeft <= 0.0;
    }

    if (releasing)
        ramp.skip ((int) samplesPerPush());

    const auto current = ramp.getCurrentValue();
    const bool isNewPeak = std::isfinite (x) && ((x > 0.0 && x > current) || (x < 0.0 && x < current));

    if (isNewPeak)
    {
        ramp.setCurrentAndTargetValue (x);
        releasing = false;
        holding = true;
        const auto wholeMs = holdMs > 0.0f ? std::floor ((double) holdMs) : 0.0;
        holdSamplesLeft = wholeMs / 1000.0 * spec.sampleRate;
    }
    else if (releasing)
    {
        // The ramp ignores a target it already has, so repeating this on later pushes does not
        // restart the fall.
        ramp.setTargetValue (restValue);
    }

    published.store (ramp.getCurrentValue(), std::memory_order_relaxed);
}

#pragma once

#include "dsp/stk/Filter.h"
#include "dsp/stk/MSmoother.h"

#include <cmath>
#include <cstdint>
#include <limits>

namespace stk
{

// Fractional delay line: a ring buffer (the filter's `inputs`, maximum delay + 1 values) with a
// whole-sample write position and a read position between samples, read by linear interpolation.
// The delay is set at once or, while gliding, moved one smoother step toward its target per sample.
class DelayL : public Filter
{
public:
    // Errors (type 5): delay < 0 or maxDelay = 0, and delay > maxDelay.
    DelayL (DSPHost* hostToUse, double delay, unsigned long maxDelay);

    // Clamps to [0, ring size - 1] with a warning (type 1); a delay that is not a number is ignored.
    // Inline: the voices and the gliding lines set their delay every sample.
    void setDelay (double d)
    {
        if (std::isnan (d))
            return;

        if (d + 1.0 > (double) inputs.size() || d < 0.0)
            setClampedDelay (d);
        else
            placeReadPosition (d, (double) inPoint - d);
    }

    // The delay to glide to; set at once when not gliding.
    void setDelayTarget (double d)
    {
        delayTarget = d;

        if (! gliding)
            setDelay (d);
    }

    void setGliding (bool shouldGlide) noexcept { gliding = shouldGlide; }

    // Grows the ring to n + 1 zero values when n is at least the ring size; otherwise nothing
    // changes. Growing discards the stored samples.
    void setMaximumDelay (unsigned long n);

    // Stores the ProcessSpec, clears the ring and gives the glide its rate (0.001 per sample at 44.1 kHz).
    void prepare (const juce::dsp::ProcessSpec& newSpec);

    void setSnapScale (double scale) noexcept { smoother.setSnapScale (scale); }

    double processSample (double x) noexcept
    {
        if (gliding)
            setDelay (smoother.getNextValue (delayTarget));

        return writeAndRead (x);
    }

    // processSample on each of the samples in place. A settled glide (its value on its target,
    // within the ring) reads at that delay for the whole run, with the line's positions in registers.
    void processSamples (double* samples, int numSamples) noexcept;

    // One glide step for the whole run, then every frame of the channel in place.
    FrameBuffer& processFrames (FrameBuffer& frames, unsigned int channel = 0) override;

    double getDelay() const noexcept { return delay; }

private:
    // The two clamped cases of setDelay, with their warnings.
    void setClampedDelay (double d);

    // Takes d as the delay and reads from readPosition, brought into the ring.
    void placeReadPosition (double d, double readPosition) noexcept
    {
        const auto ringSize = (double) inputs.size();
        delay = d;

        while (readPosition < 0.0)
            readPosition += ringSize;

        outPoint = (std::uint32_t) readPosition;

        // The fraction is taken before the wrap: a position that rounds up to the ring size reads
        // sample 0 with no fraction, not a fraction as large as the ring.
        alpha = readPosition - (double) outPoint;

        if (outPoint == inputs.size())
            outPoint = 0;

        omAlpha = 1.0 - alpha;
    }

    // Inline with processSample: delay lines run once per sample in several voices.
    double writeAndRead (double x) noexcept
    {
        const auto ringSize = (std::uint32_t) inputs.size();

        inputs[inPoint] = x * gain;

        if (++inPoint == ringSize)
            inPoint = 0;

        const auto next = outPoint + 1 < ringSize ? outPoint + 1 : 0;
        const auto out = inputs[outPoint] * omAlpha + inputs[next] * alpha;
        lastOutput[0] = out;

        if (++outPoint == ringSize)
            outPoint = 0;

        return out;
    }

    juce::dsp::ProcessSpec spec { 44100.0, 256, 1 };
    std::uint32_t inPoint = 0;
    std::uint32_t outPoint = 0;
    double delay = 0.0;
    double alpha = 0.0;
    double omAlpha = 1.0;
    MSmoother smoother;
    bool gliding = false;
    double delayTarget = 0.0;

    // Whether the last settled delay that processSamples ran at (NaN, which equals nothing, at
    // first) lies on its 2^-32 grid: a settled line asks again every run.
    double steppedDelay = std::numeric_limits<double>::quiet_NaN();
    bool steppedDelayIsExact = false;
};

} // namespace stk

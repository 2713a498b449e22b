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

    // Whether, on a line that is not gliding, setDelay (d) once before a run reads every sample
    // of it where setDelay (d) before each sample would: d lies within the ring and on the grid on
    // which every read position is exactly the last one plus one, with the same fraction.
    bool holdsDelay (double d) noexcept
    {
        return ! gliding && d >= 0.0 && d + 1.0 <= (double) inputs.size() && isOnExactGrid (d);
    }

    // setDelay and processSample for a run on a line that does not glide, with the line's positions
    // in registers rather than in the line; finish() hands them back.
    class HeldRead
    {
    public:
        explicit HeldRead (DelayL& lineToRead) noexcept
            : line (lineToRead),
              ring (lineToRead.inputs.getData()),
              ringSize ((std::uint32_t) lineToRead.inputs.size()),
              inputGain (lineToRead.gain),
              in (lineToRead.inPoint),
              out (lineToRead.outPoint),
              alpha (lineToRead.alpha),
              omAlpha (lineToRead.omAlpha)
        {
        }

        void setDelay (double d)
        {
            if (std::isnan (d))
                return;

            if (d + 1.0 > (double) ringSize || d < 0.0)
            {
                line.inPoint = in;
                line.setClampedDelay (d);
                out = line.outPoint;
                alpha = line.alpha;
                omAlpha = line.omAlpha;
                return;
            }

            line.delay = d;
            alpha = DelayL::readFrom ((double) in - d, ringSize, out);
            omAlpha = 1.0 - alpha;
        }

        double writeAndRead (double x) noexcept
        {
            ring[in] = x * inputGain;

            if (++in == ringSize)
                in = 0;

            const auto next = out + 1 < ringSize ? out + 1 : 0;
            y = ring[out] * omAlpha + ring[next] * alpha;
            out = next;
            return y;
        }

        void finish() noexcept
        {
            line.inPoint = in;
            line.outPoint = out;
            line.alpha = alpha;
            line.omAlpha = omAlpha;
            line.lastOutput[0] = y;
        }

    private:
        DelayL& line;
        double* ring;
        std::uint32_t ringSize;
        double inputGain;
        std::uint32_t in, out;
        double alpha, omAlpha;
        double y = 0.0;
    };

    // processSample on each of the samples in place. A settled glide (its value on its target,
    // within the ring) reads at that delay for the whole run, with the line's positions in registers.
    void processSamples (double* samples, int numSamples) noexcept;

    // One glide step for the whole run, then every frame of the channel in place.
    FrameBuffer& processFrames (FrameBuffer& frames, unsigned int channel = 0) override;

    double getDelay() const noexcept { return delay; }

private:
    // When the write position minus d and the ring size are exact in double precision (d in
    // 2^-32 steps, both below 2^20), every sample's read position is the last one plus one, with
    // the same fraction.
    bool isOnExactGrid (double d) noexcept;

    // The two clamped cases of setDelay, with their warnings.
    void setClampedDelay (double d);

    // Takes d as the delay and reads from readPosition, brought into the ring.
    void placeReadPosition (double d, double readPosition) noexcept
    {
        delay = d;
        alpha = readFrom (readPosition, (std::uint32_t) inputs.size(), outPoint);
        omAlpha = 1.0 - alpha;
    }

    // Brings readPosition into the ring; gives its whole sample in `out` and returns its fraction.
    static double readFrom (double readPosition, std::uint32_t ringSize, std::uint32_t& out) noexcept
    {
        while (readPosition < 0.0)
            readPosition += (double) ringSize;

        out = (std::uint32_t) readPosition;

        // The fraction is taken before the wrap: a position that rounds up to the ring size reads
        // sample 0 with no fraction, not a fraction as large as the ring.
        const auto fraction = readPosition - (double) out;

        if (out == ringSize)
            out = 0;

        return fraction;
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

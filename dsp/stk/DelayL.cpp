#include "dsp/stk/DelayL.h"

#include "dsp/stk/DSPHost.h"
#include "dsp/stk/StkError.h"

#include <cmath>

namespace stk
{

DelayL::DelayL (DSPHost* hostToUse, double initialDelay, unsigned long maxDelay) : Filter (hostToUse)
{
    if (initialDelay < 0.0 || maxDelay == 0)
        host->handleError ("DelayL::DelayL: delay must be >= 0.0, maxDelay must be > 0!", StkError::FUNCTION_ARGUMENT);

    if (initialDelay > (double) maxDelay)
        host->handleError ("DelayL::DelayL: maxDelay must be > than delay argument!", StkError::FUNCTION_ARGUMENT);

    if (inputs.size() < (std::size_t) maxDelay + 1)
        inputs.resize ((std::uint64_t) maxDelay + 1, 0.0);

    inPoint = 0;
    delayTarget = initialDelay;
    setDelay (initialDelay);
}

void DelayL::setClampedDelay (double d)
{
    if (d + 1.0 > (double) inputs.size())
    {
        host->handleError ("DelayL::setDelay: argument too big ... setting to maximum!", StkError::WARNING);
        placeReadPosition ((double) inputs.size() - 1.0, (double) inPoint + 1.0);
    }
    else
    {
        host->handleError ("DelayL::setDelay: argument less than zero ... setting to zero!", StkError::WARNING);
        placeReadPosition (0.0, (double) inPoint);
    }
}

void DelayL::setMaximumDelay (unsigned long n)
{
    if ((std::size_t) n < inputs.size())
        return;

    inputs.resize ((std::uint64_t) n + 1, 0.0);

    // The read position was placed for the old ring size; place it again for the new one.
    setDelay (delay);
}

void DelayL::prepare (const juce::dsp::ProcessSpec& newSpec)
{
    spec = newSpec;
    reset();
    smoother.prepare (spec);
    smoother.setRate ((double) 0.001f);
}

bool DelayL::isOnExactGrid (double d) noexcept
{
    constexpr auto step = 1.0 / 4294967296.0;

    if (! (d == steppedDelay))
    {
        steppedDelay = d;
        steppedDelayIsExact = std::floor (d / step) * step == d;
    }

    return inputs.size() < (1u << 20) && steppedDelayIsExact;
}

void DelayL::processSamples (double* samples, int numSamples) noexcept
{
    const auto ringSize = (std::uint32_t) inputs.size();
    const auto d = delayTarget;

    // A step from a value equal to its target gives exactly the target again (a step of 0, then
    // the snap), so the delay stays at d.
    const bool settled = gliding && smoother.getCurrent() == d && smoother.getSnapDistance() > 0.0;

    if (! settled || ! (d >= 0.0 && d + 1.0 <= (double) ringSize) || numSamples <= 0)
    {
        for (int i = 0; i < numSamples; ++i)
            samples[i] = processSample (samples[i]);

        return;
    }

    auto* ring = inputs.getData();
    const auto inputGain = gain;
    auto in = inPoint;
    std::uint32_t out = 0;
    auto fraction = 0.0;
    auto y = 0.0;

    // placeReadPosition for the sample about to be written at `in`.
    auto place = [&] { fraction = readFrom ((double) in - d, ringSize, out); };

    // writeAndRead; the read position then moves on by one, as the line's own does.
    auto writeAndRead = [&] (int i, double omFraction)
    {
        ring[in] = samples[i] * inputGain;

        if (++in == ringSize)
            in = 0;

        const auto next = out + 1 < ringSize ? out + 1 : 0;
        y = ring[out] * omFraction + ring[next] * fraction;
        samples[i] = y;
        out = next;
    };

    // On the exact grid the run places the read position once.
    const bool exact = isOnExactGrid (d);

    place();

    if (exact)
    {
        const auto omFraction = 1.0 - fraction;

        for (int i = 0; i < numSamples; ++i)
            writeAndRead (i, omFraction);
    }
    else
    {
        for (int i = 0; i < numSamples; ++i)
        {
            if (i > 0)
                place();

            writeAndRead (i, 1.0 - fraction);
        }
    }

    smoother.setCurrent (d);
    delay = d;
    alpha = fraction;
    omAlpha = 1.0 - fraction;
    inPoint = in;
    outPoint = out;
    lastOutput[0] = y;
}

FrameBuffer& DelayL::processFrames (FrameBuffer& frames, unsigned int channel)
{
    if (channel >= frames.channels())
        return frames;

    if (gliding)
        setDelay (smoother.getNextValue (delayTarget));

    for (std::size_t i = channel; i < frames.size(); i += frames.channels())
        frames[i] = writeAndRead (frames[i]);

    return frames;
}

} // namespace stk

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

void DelayL::setDelay (double d)
{
    if (std::isnan (d))
        return;

    const auto ringSize = (double) inputs.size();
    double readPosition;

    if (d + 1.0 > ringSize)
    {
        host->handleError ("DelayL::setDelay: argument too big ... setting to maximum!", StkError::WARNING);
        d = ringSize - 1.0;
        readPosition = (double) inPoint + 1.0;
    }
    else if (d < 0.0)
    {
        host->handleError ("DelayL::setDelay: argument less than zero ... setting to zero!", StkError::WARNING);
        d = 0.0;
        readPosition = (double) inPoint;
    }
    else
    {
        readPosition = (double) inPoint - d;
    }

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

void DelayL::setDelayTarget (double d)
{
    delayTarget = d;

    if (! gliding)
        setDelay (d);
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

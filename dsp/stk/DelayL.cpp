#include "dsp/stk/DelayL.h"

#include "dsp/stk/DSPHost.h"
#include "dsp/stk/StkError.h"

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

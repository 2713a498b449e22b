/*
 * Scales integers from the shared random source into samples.
 */
#include "dsp/stk/Noise.h"

#include "core/RandomSource.h"

namespace stk
{

Noise::Noise (DSPHost* hostToUse) : Generator (hostToUse)
{
    RandomSource::shared().seedFromClock();
}

double Noise::processSample() noexcept
{
    // With draws of 0 to 32767, 0 gives -1, 16384 gives 0.
    lastOutput[0] = (double) RandomSource::shared().next() * 2.0 / 32768.0 - 1.0;
    return lastOutput[0];
}

FrameBuffer& Noise::processFrames (FrameBuffer& frames, unsigned int channel)
{
    return fillFrames (*this, frames, channel);
}

} // namespace stk

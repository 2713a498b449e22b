#pragma once

#include "dsp/stk/DSPClient.h"
#include "dsp/stk/FrameBuffer.h"

namespace stk
{

// Base of the signal sources.
class Generator : public DSPClient
{
public:
    explicit Generator (DSPHost* hostToUse) : DSPClient (hostToUse) {}

    // Fills channel `channel` of `frames` with generated samples and returns `frames`.
    virtual FrameBuffer& processFrames (FrameBuffer& frames, unsigned int channel = 0) = 0;

    FrameBuffer lastOutput { 1, 0.0 }; // most recent output sample

protected:
    // The common body of processFrames: one sample of the source per frame of the channel.
    template <typename Source>
    static FrameBuffer& fillFrames (Source& source, FrameBuffer& frames, unsigned int channel)
    {
        if (channel >= frames.channels())
            return frames;

        for (std::size_t i = channel; i < frames.size(); i += frames.channels())
            frames[i] = source.processSample();

        return frames;
    }
};

} // namespace stk

#pragma once

#include "dsp/stk/Generator.h"

namespace stk
{

// White noise in [-1, 32767/16384 - 1] from the process-wide random source, which every
// construction reseeds from the clock.
class Noise : public Generator
{
public:
    explicit Noise (DSPHost* hostToUse);

    // rand() x 2 / 32768 - 1; also kept in lastOutput.
    double processSample() noexcept;

    FrameBuffer& processFrames (FrameBuffer& frames, unsigned int channel = 0) override;
};

} // namespace stk

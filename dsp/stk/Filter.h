#pragma once

#include "dsp/stk/DSPClient.h"
#include "dsp/stk/FrameBuffer.h"

#include <vector>

namespace stk
{

// Base of the kernel's filters (delay line, IIR filter). The fields are the state that the
// derived classes work on.
class Filter : public DSPClient
{
public:
    explicit Filter (DSPHost* hostToUse);
    ~Filter() override;

    // Writes 0 into every value of inputs, outputs and lastOutput.
    virtual void reset();

    // Filters channel `channel` of `frames` in place and returns `frames`.
    virtual FrameBuffer& processFrames (FrameBuffer& frames, unsigned int channel = 0) = 0;

    FrameBuffer lastOutput { 1, 0.0 }; // most recent output sample
    double gain = 1.0;                  // applied to every input sample
    std::vector<double> numerator;      // b coefficients
    std::vector<double> denominator;    // a coefficients
    FrameBuffer outputs;                // output history
    FrameBuffer inputs;                 // input history (the delay line's ring)
};

} // namespace stk

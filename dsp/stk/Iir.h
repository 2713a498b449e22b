#pragma once

#include "dsp/stk/Filter.h"

#include <vector>

namespace stk
{

// Direct-form IIR filter of any order, given by numerator (b) and denominator (a) coefficient
// lists. Starts as a pass-through: b = [1], a = [1].
class Iir : public Filter
{
public:
    explicit Iir (DSPHost* hostToUse);

    // A list of a new length replaces the coefficients and clears the input history; a list of the
    // same length keeps it. Error (type 5) for an empty list.
    void setNumerator (const std::vector<double>& b);

    // Taken like the numerator (the output history instead). When a[0] is not 1, every numerator
    // coefficient and every denominator coefficient after a[0] is divided by it. Errors (type 5)
    // for an empty list and for a[0] = 0.
    void setDenominator (const std::vector<double>& a);

    void setCoefficients (const std::vector<double>& b, const std::vector<double>& a);

    double processSample (double x) noexcept;

    FrameBuffer& processFrames (FrameBuffer& frames, unsigned int channel = 0) override;
};

} // namespace stk

#include "dsp/stk/Iir.h"

#include "dsp/stk/DSPHost.h"
#include "dsp/stk/StkError.h"

#include <algorithm>

namespace stk
{

namespace
{
// Same length: copy the values and keep the history. New length: replace and clear the history.
void takeCoefficients (std::vector<double>& coefficients, FrameBuffer& history, const std::vector<double>& values)
{
    if (coefficients.size() != values.size())
    {
        coefficients = values;
        history.resize (values.size(), 0.0);
    }
    else
    {
        std::copy (values.begin(), values.end(), coefficients.begin());
    }
}
} // namespace

Iir::Iir (DSPHost* hostToUse) : Filter (hostToUse)
{
    numerator = { 1.0 };
    denominator = { 1.0 };
    inputs.resize (1, 0.0);
    outputs.resize (1, 0.0);
}

void Iir::setNumerator (const std::vector<double>& b)
{
    if (b.empty())
        host->handleError ("Iir::setNumerator: coefficient vector must have size > 0!", StkError::FUNCTION_ARGUMENT);

    takeCoefficients (numerator, inputs, b);
}

void Iir::setDenominator (const std::vector<double>& a)
{
    if (a.empty())
        host->handleError ("Iir::setDenominator: coefficient vector must have size > 0!", StkError::FUNCTION_ARGUMENT);

    if (a[0] == 0.0)
        host->handleError ("Iir::setDenominator: a[0] coefficient cannot == 0!", StkError::FUNCTION_ARGUMENT);

    takeCoefficients (denominator, outputs, a);

    // a[0] itself stays as given: the filter never uses it.
    if (denominator[0] != 1.0)
    {
        for (auto& b : numerator)
            b /= denominator[0];

        for (std::size_t i = 1; i < denominator.size(); ++i)
            denominator[i] /= denominator[0];
    }
}

void Iir::setCoefficients (const std::vector<double>& b, const std::vector<double>& a)
{
    setNumerator (b);
    setDenominator (a);
}

double Iir::processSample (double x) noexcept
{
    // The direct form as it is defined, accumulated in a local and on raw pointers so that the
    // compiler keeps the sum in a register; the order of the operations is the definition's.
    const auto* b = numerator.data();
    const auto* a = denominator.data();
    auto* in = inputs.getData();
    auto* out = outputs.getData();

    in[0] = gain * x;
    auto y = 0.0;

    for (std::size_t i = numerator.size() - 1; i > 0; --i)
    {
        y += b[i] * in[i];
        in[i] = in[i - 1];
    }

    y += b[0] * in[0];

    // Each older output moves one place back; the newest takes place 1 once complete.
    for (std::size_t i = denominator.size() - 1; i > 1; --i)
    {
        y -= a[i] * out[i];
        out[i] = out[i - 1];
    }

    if (denominator.size() > 1)
    {
        y -= a[1] * out[1];
        out[1] = y;
    }

    out[0] = y;
    lastOutput[0] = y;
    return y;
}

FrameBuffer& Iir::processFrames (FrameBuffer& frames, unsigned int channel)
{
    if (channel >= frames.channels())
        return frames;

    for (std::size_t i = channel; i < frames.size(); i += frames.channels())
        frames[i] = processSample (frames[i]);

    return frames;
}

} // namespace stk

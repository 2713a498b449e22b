#include "dsp/stk/Iir.h"

#include "dsp/stk/DSPHost.h"
#include "dsp/stk/StkError.h"

#include <algorithm>
#include <type_traits>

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

namespace
{
// One step of the direct form on raw pointers with nb numerator and na denominator coefficients:
// the sum builds in a local, the histories move one place back, and the newest output takes
// place 1 once complete. The order of the operations is the definition's, whatever the sizes;
// sizes known at compile time let the compiler unroll the loops.
template <typename Size>
double directFormStep (double input, const double* b, const double* a, double* in, double* out, Size nb, Size na) noexcept
{
    in[0] = input;
    auto y = 0.0;

    for (auto i = nb - 1; i > 0; --i)
    {
        y += b[i] * in[i];
        in[i] = in[i - 1];
    }

    y += b[0] * in[0];

    for (auto i = na - 1; i > 1; --i)
    {
        y -= a[i] * out[i];
        out[i] = out[i - 1];
    }

    if (na > 1)
    {
        y -= a[1] * out[1];
        out[1] = y;
    }

    out[0] = y;
    return y;
}

template <std::size_t n>
using Order = std::integral_constant<std::size_t, n>;
} // namespace

double Iir::processSample (double x) noexcept
{
    const auto nb = numerator.size();
    const auto na = denominator.size();
    const auto input = gain * x;
    const auto* b = numerator.data();
    const auto* a = denominator.data();
    auto* in = inputs.getData();
    auto* out = outputs.getData();
    double y;

    // The orders the tape delay's voices use, unrolled; any other takes the general loop.
    if (nb == 8 && na == 8)
        y = directFormStep (input, b, a, in, out, Order<8>(), Order<8>());
    else if (nb == 6 && na == 6)
        y = directFormStep (input, b, a, in, out, Order<6>(), Order<6>());
    else if (nb == 3 && na == 3)
        y = directFormStep (input, b, a, in, out, Order<3>(), Order<3>());
    else if (nb == 2 && na == 2)
        y = directFormStep (input, b, a, in, out, Order<2>(), Order<2>());
    else
        y = directFormStep (input, b, a, in, out, nb, na);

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

#include "dsp/DecimatingFir.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr double twoPi = 6.283185307179586476925286766559;

// The exact Blackman window at tap j of a filter of the given (even, non-zero) order.
double blackman (int j, int order)
{
    const auto x = twoPi * j / order;
    return 0.42659071367153911 - 0.49656061908856408 * std::cos (x) + 0.07684866723989682 * std::cos (2.0 * x);
}
} // namespace

void DecimatingFir::design (double rate, double cutoffHz, int newFactor, int order)
{
    factor = std::max (1, newFactor);
    order = std::max (0, order);
    order += order % 2;

    const int numTaps = order + 1;
    const int pad = factor - numTaps % factor;
    const int middle = order / 2;
    const auto omega = twoPi * (0.5 * rate + cutoffHz) * 0.5 / (factor * rate);

    taps.assign ((size_t) (pad + numTaps), 0.0);
    double sum = 0.0;

    for (int j = 0; j <= order; ++j)
    {
        const int offset = j - middle;
        const auto tap = offset == 0 ? omega : blackman (j, order) * std::sin (omega * offset) / offset;
        taps[(size_t) (pad + j)] = tap;
        sum += tap;
    }

    const auto normalise = (double) (float) (1.0 / sum);

    for (auto& tap : taps)
        tap *= normalise;

    history.assign (taps.size(), 0.0);
    writeIndex = 0;
}

void DecimatingFir::reset() noexcept
{
    std::fill (history.begin(), history.end(), 0.0);
    writeIndex = 0;
}

void DecimatingFir::process (const double* in, double* out, int count) noexcept
{
    const auto length = history.size();

    if (length == 0)
        return;

    for (int k = 0; k < count; ++k)
    {
        // The length is a multiple of the factor, so a group never wraps part-way.
        for (int f = 0; f < factor; ++f)
            history[writeIndex++] = *in++;

        if (writeIndex == length)
            writeIndex = 0;

        // After the write, writeIndex points at the oldest sample.
        double sum = 0.0;
        const auto firstRun = length - writeIndex;

        for (size_t j = 0; j < firstRun; ++j)
            sum += taps[j] * history[writeIndex + j];

        for (size_t j = firstRun; j < length; ++j)
            sum += taps[j] * history[j - firstRun];

        out[k] = sum;
    }
}

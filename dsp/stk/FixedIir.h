#pragma once

#include <array>
#include <cstddef>

namespace stk
{

// Direct-form IIR filter with N numerator and N denominator coefficients (a[0] = 1), for filters
// whose order never changes. The step is inline and the histories sit in the object, so a voice
// running several of them per sample pays no call and no indirection. It sums exactly as
// stk::Iir does, product for product in the same order, so both give the same bits. The fields are
// open, as the kernel's other filters' are, so that an owner can step two filters in the lanes of
// one register.
template <std::size_t N>
class FixedIir
{
public:
    static_assert (N >= 2, "a filter of order 0 is a gain");

    // The coefficients only; the histories stay. a[0] is taken as 1.
    void setCoefficients (const std::array<double, N>& numerator, const std::array<double, N>& denominator) noexcept
    {
        b = numerator;
        a = denominator;
    }

    double processSample (double x) noexcept
    {
        auto y = 0.0;

        for (auto i = N - 1; i > 0; --i)
            y += b[i] * inputs[i - 1];

        y += b[0] * x;

        for (auto i = N - 1; i > 0; --i)
            y -= a[i] * outputs[i - 1];

        for (auto i = N - 2; i > 0; --i)
        {
            inputs[i] = inputs[i - 1];
            outputs[i] = outputs[i - 1];
        }

        inputs[0] = x;
        outputs[0] = y;
        return y;
    }

    void reset() noexcept
    {
        inputs.fill (0.0);
        outputs.fill (0.0);
    }

    std::array<double, N> b {}, a {};

    // Element k holds the input (output) of k + 1 samples ago.
    std::array<double, N - 1> inputs {}, outputs {};
};

} // namespace stk

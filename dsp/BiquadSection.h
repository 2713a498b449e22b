#pragma once

#include <array>

// The transposed direct form II section that DualBiquadFilter runs per channel.
namespace biquad
{
// A state this close to 0 becomes 0 after each block, so silence never leaves denormals behind.
inline void snapToZero (double& x) noexcept
{
    if (! (x < -1.0e-8f || x > 1.0e-8f))
        x = 0.0;
}

// One transposed direct form II section of order 1 or 2 with its coefficients and state in locals.
template <int order>
struct Section
{
    Section (const double* c, const std::array<double, 2>& s) noexcept
        : b0 (c[0]), b1 (c[1]), b2 (order == 2 ? c[2] : 0.0), a1 (c[order + 1]), a2 (order == 2 ? c[4] : 0.0),
          s1 (s[0]), s2 (s[1])
    {
    }

    double process (double input) noexcept
    {
        const auto output = (input * b0) + s1;

        if constexpr (order == 2)
        {
            s1 = (input * b1) - (output * a1) + s2;
            s2 = (input * b2) - (output * a2);
        }
        else
        {
            s1 = (input * b1) - (output * a1);
        }

        return output;
    }

    void store (std::array<double, 2>& s) noexcept
    {
        snapToZero (s1);
        s[0] = s1;

        if constexpr (order == 2)
        {
            snapToZero (s2);
            s[1] = s2;
        }
    }

    const double b0, b1, b2, a1, a2;
    double s1, s2;
};

// A section at rest whose numerator equals its denominator (a peak or shelf at 0 dB) gives back
// every finite sample unchanged and stays at rest, as each state sums a product and its exact
// negative: it can be skipped.
template <int order>
bool passesUnchanged (const double* c, const std::array<double, 2>& s) noexcept
{
    if (s[0] != 0.0 || s[1] != 0.0 || c[0] != 1.0)
        return false;

    if constexpr (order == 2)
        return c[1] == c[3] && c[2] == c[4];

    return c[1] == c[2];
}
} // namespace biquad

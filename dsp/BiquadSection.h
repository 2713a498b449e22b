#pragma once

#include <array>
#include <cstddef>

#include <emmintrin.h>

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

// A value of channel 0's section and the same value of channel 1's side by side, as the lanes of one
// SSE2 register: a pair of sections kept in these loads and stores each value with one move.
struct alignas (16) LanePair
{
    __m128d load() const noexcept { return _mm_load_pd (lane); }
    void store (__m128d x) noexcept { _mm_store_pd (lane, x); }

    double lane[2];
};

// A pair of sections' coefficients (b0, b1, b2, a1, a2, or b0, b1, a1 for the first order) and states.
using PairedCoefficients = std::array<LanePair, 5>;
using PairedState = std::array<LanePair, 2>;

// One lane's values of pairs, in their order.
template <size_t num>
std::array<double, num> laneOf (const std::array<LanePair, num>& pairs, size_t lane) noexcept
{
    std::array<double, num> values;

    for (size_t i = 0; i < num; ++i)
        values[i] = pairs[i].lane[lane];

    return values;
}

template <size_t num>
void setLane (std::array<LanePair, num>& pairs, size_t lane, const std::array<double, num>& values) noexcept
{
    for (size_t i = 0; i < num; ++i)
        pairs[i].lane[lane] = values[i];
}

// Channel 0's and channel 1's second-order sections side by side, one SSE2 lane each. Every step is
// Section<2>'s operation on both lanes at once, so each channel gets exactly its own section's bits.
struct SectionPair
{
    SectionPair (const double* c0, const double* c1, const std::array<double, 2>& state0,
                 const std::array<double, 2>& state1) noexcept
        : b0 (_mm_set_pd (c1[0], c0[0])), b1 (_mm_set_pd (c1[1], c0[1])), b2 (_mm_set_pd (c1[2], c0[2])),
          a1 (_mm_set_pd (c1[3], c0[3])), a2 (_mm_set_pd (c1[4], c0[4])),
          s1 (_mm_set_pd (state1[0], state0[0])), s2 (_mm_set_pd (state1[1], state0[1]))
    {
    }

    SectionPair (const PairedCoefficients& c, const PairedState& state) noexcept
        : b0 (c[0].load()), b1 (c[1].load()), b2 (c[2].load()), a1 (c[3].load()), a2 (c[4].load()), s1 (state[0].load()),
          s2 (state[1].load())
    {
    }

    __m128d process (__m128d input) noexcept
    {
        const auto output = _mm_add_pd (_mm_mul_pd (input, b0), s1);
        s1 = _mm_add_pd (_mm_sub_pd (_mm_mul_pd (input, b1), _mm_mul_pd (output, a1)), s2);
        s2 = _mm_sub_pd (_mm_mul_pd (input, b2), _mm_mul_pd (output, a2));
        return output;
    }

    void store (std::array<double, 2>& state0, std::array<double, 2>& state1) noexcept
    {
        const auto snapped1 = snappedToZero (s1);
        const auto snapped2 = snappedToZero (s2);
        _mm_storel_pd (&state0[0], snapped1);
        _mm_storel_pd (&state0[1], snapped2);
        _mm_storeh_pd (&state1[0], snapped1);
        _mm_storeh_pd (&state1[1], snapped2);
    }

    void store (PairedState& state) noexcept
    {
        state[0].store (snappedToZero (s1));
        state[1].store (snappedToZero (s2));
    }

    // snapToZero on both lanes: a lane is kept only where it lies beyond the threshold on either
    // side (so not-a-number lanes become 0 as well).
    static __m128d snappedToZero (__m128d x) noexcept
    {
        const auto beyond = _mm_or_pd (_mm_cmplt_pd (x, _mm_set1_pd (-1.0e-8f)), _mm_cmpgt_pd (x, _mm_set1_pd (1.0e-8f)));
        return _mm_and_pd (x, beyond);
    }

    const __m128d b0, b1, b2, a1, a2;
    __m128d s1, s2;
};

// Channel 0's and channel 1's samples i as the lanes of one register, and back.
inline __m128d loadFrame (const double* x0, const double* x1, int i) noexcept
{
    return _mm_loadh_pd (_mm_load_sd (x0 + i), x1 + i);
}

inline void storeFrame (double* x0, double* x1, int i, __m128d frame) noexcept
{
    _mm_storel_pd (x0 + i, frame);
    _mm_storeh_pd (x1 + i, frame);
}

// A section at rest whose numerator equals its denominator (a peak or shelf at 0 dB) gives back
// every finite sample unchanged and stays at rest, as each state sums a product and its exact
// negative: it can be skipped. c (i) and s (i) give the section's i-th coefficient and state.
template <int order, typename Coefficient, typename State>
bool passesUnchangedWith (Coefficient&& c, State&& s) noexcept
{
    if (s (0) != 0.0 || s (1) != 0.0 || c (0) != 1.0)
        return false;

    if constexpr (order == 2)
        return c (1) == c (3) && c (2) == c (4);

    return c (1) == c (2);
}

template <int order>
bool passesUnchanged (const double* c, const std::array<double, 2>& s) noexcept
{
    return passesUnchangedWith<order> ([c] (size_t i) { return c[i]; }, [&s] (size_t i) { return s[i]; });
}

// The section of one lane of a pair.
template <int order>
bool passesUnchanged (const PairedCoefficients& c, const PairedState& s, size_t lane) noexcept
{
    return passesUnchangedWith<order> ([&c, lane] (size_t i) { return c[i].lane[lane]; }, [&s, lane] (size_t i) { return s[i].lane[lane]; });
}
} // namespace biquad

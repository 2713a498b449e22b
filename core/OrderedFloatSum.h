#pragma once

#include "dsp/ProcessorFeatures.h"

#include <immintrin.h>

#include <cstdint>
#include <cstring>

// The single-precision sum that adding values one after another to a running sum gives, to the
// bit, without waiting for each addition in turn (a long history summed every block spends most of
// a 1-sample block on that chain of additions).
//
// While the running sum S·u stays inside one binade, whose grid points lie u apart, each addition
// of v rounds to that grid: the result is (S + k)·u with k·u the grid multiple nearest to v, unless
// v lies exactly halfway between two (a tie rounds to the even neighbour of the sum, which depends
// on S). When every value of a chunk pulls the sum away from zero, the sum only grows, so one check
// at the chunk's end shows that it never left the binade, and the whole numbers k add up in any
// order. A chunk where this cannot be shown (a value of the other sign, too large or not finite, a
// tie, the sum reaching the next binade) is added one value after another.
namespace orderedFloatSum
{
namespace detail
{
constexpr int chunk = 16;

inline float addSerially (float sum, const float* values, int n) noexcept
{
    for (int i = 0; i < n; ++i)
        sum += values[i];

    return sum;
}

inline float powerOfTwo (int exponent) noexcept
{
    const auto bits = (std::uint32_t) (exponent + 127) << 23;
    float f;
    std::memcpy (&f, &bits, sizeof (f));
    return f;
}

// The grid of a running sum in [2^e, 2^(e+1)) in magnitude: u = 2^(e-23).
struct Grid
{
    explicit Grid (int e) noexcept
        : spacing (powerOfTwo (e - 23)), inverse (powerOfTwo (23 - e)), halfSpacing (powerOfTwo (e - 24)),
          centre (1.5f * powerOfTwo (e)), largest (powerOfTwo (e - 1))
    {
    }

    float spacing, inverse, halfSpacing, centre, largest;
};

template <int lanes>
struct LaneTypes;

template <>
struct LaneTypes<4>
{
    typedef float Floats __attribute__ ((vector_size (16)));
    typedef std::int32_t Ints __attribute__ ((vector_size (16)));

    static bool any (Ints v) noexcept { return _mm_movemask_ps ((__m128) v) != 0; }

    static std::int32_t sum (Ints v) noexcept
    {
        auto x = (__m128i) v;
        x = _mm_add_epi32 (x, _mm_shuffle_epi32 (x, _MM_SHUFFLE (1, 0, 3, 2)));
        x = _mm_add_epi32 (x, _mm_shuffle_epi32 (x, _MM_SHUFFLE (2, 3, 0, 1)));
        return _mm_cvtsi128_si32 (x);
    }
};

template <>
struct LaneTypes<8>
{
    typedef float Floats __attribute__ ((vector_size (32)));
    typedef std::int32_t Ints __attribute__ ((vector_size (32)));

    __attribute__ ((target ("avx2"))) static bool any (Ints v) noexcept
    {
        return _mm256_movemask_ps ((__m256) v) != 0;
    }

    __attribute__ ((target ("avx2"))) static std::int32_t sum (Ints v) noexcept
    {
        const auto x = (__m256i) v;
        return LaneTypes<4>::sum ((LaneTypes<4>::Ints) _mm_add_epi32 (_mm256_castsi256_si128 (x), _mm256_extracti128_si256 (x, 1)));
    }
};

// The chunk's grid steps added to `steps`, or false where they cannot be shown to round as the
// serial additions would (2^23 <= |steps| < 2^24), `lanes` values at a time.
template <int lanes>
[[gnu::always_inline]] inline bool addChunkInLanes (const Grid& grid, std::int32_t& steps, const float* values) noexcept
{
    using Floats = typename LaneTypes<lanes>::Floats;
    using Ints = typename LaneTypes<lanes>::Ints;
    constexpr std::int32_t magnitude = 0x7fffffff;
    const bool negative = steps < 0;
    Ints refused {};
    Ints total {};

    for (int i = 0; i < chunk; i += lanes)
    {
        Floats x;
        std::memcpy (&x, values + i, sizeof (x));
        // Values below half the binade keep centre + x inside it; not finite fails here too.
        const Ints outside = ~((Floats) ((Ints) x & magnitude) < grid.largest);
        refused |= outside | (negative ? (x > 0.0f) : (x < 0.0f));
        // The grid multiple nearest to x, exactly (both sums lie in the centre's binade).
        const Floats nearest = (x + grid.centre) - grid.centre;
        refused |= (Floats) ((Ints) (x - nearest) & magnitude) == grid.halfSpacing;
        // A lane outside counts 0 steps: its whole number may not exist, and the chunk is refused.
        total += __builtin_convertvector ((Floats) ((Ints) (nearest * grid.inverse) & ~outside), Ints);
    }

    if (LaneTypes<lanes>::any (refused))
        return false;

    const auto next = steps + LaneTypes<lanes>::sum (total);

    // From 2^24 steps on, the additions round on the next binade's coarser grid.
    if (next <= -(1 << 24) || next >= (1 << 24))
        return false;

    steps = next;
    return true;
}

// Adds the chunks from place i on while they stay on the grid; returns the place of the first
// chunk that does not, or of the last values short of a chunk.
template <int lanes>
[[gnu::always_inline]] inline int addChunksInLanes (const Grid& grid, std::int32_t& steps, const float* values, int i, int n) noexcept
{
    while (i + chunk <= n && addChunkInLanes<lanes> (grid, steps, values + i))
        i += chunk;

    return i;
}

inline int addChunksSse2 (const Grid& grid, std::int32_t& steps, const float* values, int i, int n) noexcept
{
    return addChunksInLanes<4> (grid, steps, values, i, n);
}

__attribute__ ((target ("avx2"))) inline int addChunksAvx2 (const Grid& grid, std::int32_t& steps, const float* values, int i, int n) noexcept
{
    return addChunksInLanes<8> (grid, steps, values, i, n);
}

// The binade exponent e of a running sum with 2^e <= |sum| < 2^(e+1), where the grid and its
// constants are plain normal floats; otherwise no exponent.
inline bool gridExponent (float sum, int& e) noexcept
{
    std::uint32_t bits;
    std::memcpy (&bits, &sum, sizeof (bits));
    const auto biased = (int) ((bits >> 23) & 0xff);
    e = biased - 127;
    return biased >= 64 && biased <= 190;
}
} // namespace detail

inline bool canUseAvx2() noexcept { return processorFeatures::avx2; }

// `useAvx2` (only where the processor has it) takes eight values at a time instead of four.
inline float add (float sum, const float* values, int n, bool useAvx2) noexcept
{
    int i = 0;

    while (i + detail::chunk <= n)
    {
        int e = 0;

        if (detail::gridExponent (sum, e))
        {
            const detail::Grid grid (e);
            auto steps = (std::int32_t) (sum * grid.inverse);

            i = useAvx2 ? detail::addChunksAvx2 (grid, steps, values, i, n)
                        : detail::addChunksSse2 (grid, steps, values, i, n);

            sum = (float) steps * grid.spacing;

            if (i + detail::chunk > n)
                break;
        }

        sum = detail::addSerially (sum, values + i, detail::chunk);
        i += detail::chunk;
    }

    return detail::addSerially (sum, values + i, n - i);
}

inline float add (float sum, const float* values, int n) noexcept
{
    return add (sum, values, n, canUseAvx2());
}
} // namespace orderedFloatSum

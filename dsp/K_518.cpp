#include "dsp/K_518.h"

#include "dsp/ProcessorFeatures.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>

#if defined (__SSE2__)
 #include <emmintrin.h>
#endif

#if defined (__x86_64__) && defined (__GNUC__)
 #include <immintrin.h>
 #define K407_WIDE_CUBIC 1
#endif

// The vector sine copies the GNU C library's single-precision sine, so it is built only against it.
#if defined (__x86_64__) && defined (__GNUC__) && defined (__GLIBC__)
 #include <immintrin.h>
 #define K407_SINE_FOLD_KERNEL 1
#endif

namespace
{
// The sine fold's raw output at an input of 0. Followers starting here make silence give exactly 0.
constexpr float sineFoldRestValue = -0.2590427f;

constexpr float switchOffAmount = 1.0e-4f;
constexpr double glideSeconds = 0.6;

// Samples per pass of the settled sine fold: its raw values wait in arrays of this length for the low cut.
constexpr int foldRunLength = 64;

// Samples whose glide amounts a gliding cubic saturator takes in one go before its curve runs on them.
constexpr int glideRunLength = 64;

// Samples per step of the vector sine fold (a divisor of foldRunLength); runs are padded to a multiple.
constexpr int foldStep = 16;

// A third of a square of single precision, rounded exactly as a division by 3 would round it, without
// the division: 1/3 in two parts of 29 bits, so that both products with the square's 24 bits are
// exact and only the sum rounds. The true quotient lies at least a sixth of a unit in the last place
// from a rounding midpoint and the parts miss 1/3 by less than 2^-57 of it, so the sum rounds the
// same way.
double thirdOfSquare (double squared) noexcept
{
    return squared * 0x1.5555555p-2 + squared * 0x1.5555555p-32;
}

// The cubic curve's three passes, each mapping -1 ... 1 onto itself with slope 1.5 at 0 and 0 at
// the ends, on a sample limited to -1 ... 1.
float tripleCubic (float b) noexcept
{
    for (int pass = 0; pass < 3; ++pass)
        b = static_cast<float> ((1.0 - thirdOfSquare (static_cast<double> (b * b))) * (1.5 * b));

    return b;
}

// A cubic saturator's step on one sample at amount a: curve (a x) gain + (1 - a) x.
double cubicSample (double x, float a, double dryShare, float gain) noexcept
{
    const auto v = juce::jlimit (-1.0f, 1.0f, static_cast<float> (a * x));
    return static_cast<double> (tripleCubic (v) * gain) + dryShare * x;
}

#if K407_WIDE_CUBIC
// One pass of tripleCubic on four samples.
__attribute__ ((target ("avx"))) inline __m128 cubicPass4 (__m128 b) noexcept
{
    const auto squared = _mm256_cvtps_pd (_mm_mul_ps (b, b));
    const auto third = _mm256_add_pd (_mm256_mul_pd (squared, _mm256_set1_pd (0x1.5555555p-2)),
                                      _mm256_mul_pd (squared, _mm256_set1_pd (0x1.5555555p-32)));
    return _mm256_cvtpd_ps (_mm256_mul_pd (_mm256_sub_pd (_mm256_set1_pd (1.0), third),
                                           _mm256_mul_pd (_mm256_set1_pd (1.5), _mm256_cvtps_pd (b))));
}

// jlimit (-1, 1, a x) in single precision on four samples, as (1 < v ? 1 : v), then (-1 > v ? -1 : v):
// a NaN passes through.
__attribute__ ((target ("avx"))) inline __m128 limitedProduct4 (__m256d amount, __m256d x) noexcept
{
    return _mm_max_ps (_mm_set1_ps (-1.0f), _mm_min_ps (_mm_set1_ps (1.0f), _mm256_cvtpd_ps (_mm256_mul_pd (amount, x))));
}

// cubicSample's steps on G groups of four samples side by side, group g at at[g] with its amounts and
// dry shares: each pass waits for the one before, so the groups' passes interleave in program order
// for the core to overlap them.
template <int G>
__attribute__ ((target ("avx"), always_inline)) inline void cubicGroups4 (double* const (&at)[G], const __m256d (&amount)[G],
                                                                          const __m256d (&dry)[G], __m128 curveGain) noexcept
{
    __m256d x[G];
    __m128 v[G];

    for (int g = 0; g < G; ++g)
    {
        x[g] = _mm256_loadu_pd (at[g]);
        v[g] = limitedProduct4 (amount[g], x[g]);
    }

    for (int pass = 0; pass < 3; ++pass)
        for (int g = 0; g < G; ++g)
            v[g] = cubicPass4 (v[g]);

    for (int g = 0; g < G; ++g)
        _mm256_storeu_pd (at[g], _mm256_add_pd (_mm256_cvtps_pd (_mm_mul_ps (v[g], curveGain)), _mm256_mul_pd (dry[g], x[g])));
}

// The amounts of the four samples from sample k: with eachSampleItsAmount amounts[k] ..., otherwise
// the settled amount.
template <bool eachSampleItsAmount>
__attribute__ ((target ("avx"), always_inline)) inline __m256d amountsAt (const float* amounts, int k, __m256d settled) noexcept
{
    if constexpr (eachSampleItsAmount)
        return _mm256_cvtps_pd (_mm_loadu_ps (amounts + k));

    juce::ignoreUnused (amounts, k);
    return settled;
}

// The dry shares of the four samples from sample k: with eachSampleItsAmount 1 - amounts[k] ...,
// otherwise the settled dry share.
template <bool eachSampleItsAmount>
__attribute__ ((target ("avx"), always_inline)) inline __m256d dryAt (const float* amounts, int k, __m256d settled) noexcept
{
    if constexpr (eachSampleItsAmount)
        return _mm256_cvtps_pd (_mm_sub_ps (_mm_set1_ps (1.0f), _mm_loadu_ps (amounts + k)));

    juce::ignoreUnused (amounts, k);
    return settled;
}

// cubicRun's steps on four samples at a time for processors with AVX; returns how many it took. With
// amounts given, sample i takes amounts[i] in place of a and 1 - amounts[i] as its dry share.
template <bool eachSampleItsAmount>
__attribute__ ((target ("avx"))) int cubicRun4 (double* samples, int numSamples, const float* amounts, float a, double dryShare,
                                                float gain) noexcept
{
    const auto curveGain = _mm_set1_ps (gain);
    const auto amount = _mm256_set1_pd ((double) a);
    const auto dry = _mm256_set1_pd (dryShare);
    int i = 0;

    for (; i + 8 <= numSamples; i += 8)
        cubicGroups4<2> ({ samples + i, samples + i + 4 },
                         { amountsAt<eachSampleItsAmount> (amounts, i, amount), amountsAt<eachSampleItsAmount> (amounts, i + 4, amount) },
                         { dryAt<eachSampleItsAmount> (amounts, i, dry), dryAt<eachSampleItsAmount> (amounts, i + 4, dry) }, curveGain);

    for (; i + 4 <= numSamples; i += 4)
        cubicGroups4<1> ({ samples + i }, { amountsAt<eachSampleItsAmount> (amounts, i, amount) },
                         { dryAt<eachSampleItsAmount> (amounts, i, dry) }, curveGain);

    return i;
}

// cubicRun4 on two channels' runs together, their groups side by side, with amounts given each
// channel's own; returns how many samples of each it took.
template <bool eachSampleItsAmount>
__attribute__ ((target ("avx"))) int cubicStereoRun4 (double* left, double* right, int numSamples, const float* leftAmounts,
                                                      const float* rightAmounts, float a, double dryShare, float gain) noexcept
{
    const auto curveGain = _mm_set1_ps (gain);
    const auto amount = _mm256_set1_pd ((double) a);
    const auto dry = _mm256_set1_pd (dryShare);
    int i = 0;

    for (; i + 8 <= numSamples; i += 8)
        cubicGroups4<4> ({ left + i, left + i + 4, right + i, right + i + 4 },
                         { amountsAt<eachSampleItsAmount> (leftAmounts, i, amount), amountsAt<eachSampleItsAmount> (leftAmounts, i + 4, amount),
                           amountsAt<eachSampleItsAmount> (rightAmounts, i, amount), amountsAt<eachSampleItsAmount> (rightAmounts, i + 4, amount) },
                         { dryAt<eachSampleItsAmount> (leftAmounts, i, dry), dryAt<eachSampleItsAmount> (leftAmounts, i + 4, dry),
                           dryAt<eachSampleItsAmount> (rightAmounts, i, dry), dryAt<eachSampleItsAmount> (rightAmounts, i + 4, dry) },
                         curveGain);

    for (; i + 4 <= numSamples; i += 4)
        cubicGroups4<2> ({ left + i, right + i },
                         { amountsAt<eachSampleItsAmount> (leftAmounts, i, amount), amountsAt<eachSampleItsAmount> (rightAmounts, i, amount) },
                         { dryAt<eachSampleItsAmount> (leftAmounts, i, dry), dryAt<eachSampleItsAmount> (rightAmounts, i, dry) }, curveGain);

    return i;
}

// The gliding cubic curve on a run's samples from sample i on, sample k at amounts[k].
void glideCubicFrom (int i, double* run, int length, const float* amounts, float gain) noexcept
{
    for (; i < length; ++i)
        run[i] = cubicSample (run[i], amounts[i], static_cast<double> (1.0f - amounts[i]), gain);
}

// The gliding cubic curve on a left and a right run side by side, sample k of each at its channel's
// amounts[k].
void glideCubicPair (double* left, double* right, int numSamples, const float* leftAmounts, const float* rightAmounts, float gain) noexcept
{
    const auto i = cubicStereoRun4<true> (left, right, numSamples, leftAmounts, rightAmounts, 0.0f, 0.0, gain);
    glideCubicFrom (i, left, numSamples, leftAmounts, gain);
    glideCubicFrom (i, right, numSamples, rightAmounts, gain);
}

#endif

#if defined (__SSE2__)
// cubicSample on two samples at once, by exactly its scalar operations.
class CubicPair
{
public:
    CubicPair (float a, double dryShare, float gain) noexcept
        : CubicPair (_mm_set1_pd ((double) a), _mm_set1_pd (dryShare), gain)
    {
    }

    // Each lane its own amount and dry share.
    CubicPair (__m128d amounts, __m128d dryShares, float gain) noexcept
        : amount (amounts), dry (dryShares), curveGain (_mm_set1_ps (gain))
    {
    }

    __m128d step (__m128d x) const noexcept
    {
        // jlimit (-1, 1, v) as (1 < v ? 1 : v), then (-1 > v ? -1 : v): a NaN passes through.
        const auto v = _mm_max_ps (_mm_set1_ps (-1.0f), _mm_min_ps (_mm_set1_ps (1.0f), _mm_cvtpd_ps (_mm_mul_pd (amount, x))));
        const auto y = _mm_cvtps_pd (_mm_mul_ps (pass (pass (pass (v))), curveGain));
        return _mm_add_pd (y, _mm_mul_pd (dry, x));
    }

private:
    static __m128 pass (__m128 b) noexcept
    {
        const auto squared = _mm_cvtps_pd (_mm_mul_ps (b, b));
        const auto third = _mm_add_pd (_mm_mul_pd (squared, _mm_set1_pd (0x1.5555555p-2)), _mm_mul_pd (squared, _mm_set1_pd (0x1.5555555p-32)));
        return _mm_cvtpd_ps (_mm_mul_pd (_mm_sub_pd (_mm_set1_pd (1.0), third), _mm_mul_pd (_mm_set1_pd (1.5), _mm_cvtps_pd (b))));
    }

    __m128d amount, dry;
    __m128 curveGain;
};

// cubicSample on a left and a right sample side by side, each at its own amount.
void cubicStereoSample (double& left, double& right, float leftAmount, float rightAmount, float gain) noexcept
{
    const auto a = _mm_set_pd ((double) rightAmount, (double) leftAmount);
    const auto dry = _mm_set_pd (static_cast<double> (1.0f - rightAmount), static_cast<double> (1.0f - leftAmount));
    const auto y = CubicPair (a, dry, gain).step (_mm_set_pd (right, left));
    _mm_storel_pd (&left, y);
    _mm_storeh_pd (&right, y);
}
#endif

// cubicRun's steps from sample i on, two samples at a time where SSE2 is available.
void cubicRunFrom (int i, double* samples, int numSamples, float a, double dryShare, float gain) noexcept
{
   #if defined (__SSE2__)
    const CubicPair pair (a, dryShare, gain);

    for (; i + 2 <= numSamples; i += 2)
        _mm_storeu_pd (samples + i, pair.step (_mm_loadu_pd (samples + i)));
   #endif

    for (; i < numSamples; ++i)
        samples[i] = cubicSample (samples[i], a, dryShare, gain);
}

// A settled cubic saturator on a run of samples: x becomes curve (a x) gain + (1 - a) x. Where AVX or
// SSE2 is available four or two samples go through each step together, by exactly the scalar
// operations (the compiler does not vectorise the mixed single and double precision steps itself).
void cubicRun (double* samples, int numSamples, float a, float gain) noexcept
{
    const auto dryShare = static_cast<double> (1.0f - a);
    int i = 0;

   #if K407_WIDE_CUBIC
    if (processorFeatures::avx)
        i = cubicRun4<false> (samples, numSamples, nullptr, a, dryShare, gain);
   #endif

    cubicRunFrom (i, samples, numSamples, a, dryShare, gain);
}

// cubicRun on a left and a right run, with both channels' groups side by side where AVX is available.
void cubicStereoRun (double* left, double* right, int numSamples, float a, float gain) noexcept
{
    const auto dryShare = static_cast<double> (1.0f - a);
    int i = 0;

   #if K407_WIDE_CUBIC
    if (processorFeatures::avx)
        i = cubicStereoRun4<false> (left, right, numSamples, nullptr, nullptr, a, dryShare, gain);
   #endif

    cubicRunFrom (i, left, numSamples, a, dryShare, gain);
    cubicRunFrom (i, right, numSamples, a, dryShare, gain);
}

#if K407_SINE_FOLD_KERNEL
// The platform's single-precision sine on four samples at once: the same reduction, polynomials and
// fused multiply-adds as its scalar routine for processors with FMA, so every result is bit for bit
// std::sin's. Arguments of at least 120 in size (or not finite) are left to std::sin itself
// (largeSines).
namespace fusedSine
{
constexpr double inverseHalfPi = 0x1.45f306dc9c883p+23; // 2 / pi, scaled by 2^24
constexpr double halfPi = 0x1.921fb54442d18p0;
constexpr double c0 = 1.0, c1 = -0x1.ffffffd0c621cp-2, c2 = 0x1.55553e1068f19p-5, c3 = -0x1.6c087e89a359dp-10,
                 c4 = 0x1.99343027bf8c3p-16;
constexpr double s1 = -0x1.555545995a603p-3, s2 = 0x1.1107605230bc4p-7, s3 = -0x1.994eb3774cf24p-13;

__attribute__ ((target ("avx2,fma"), always_inline)) inline __m128 sineCore4 (__m128 y) noexcept
{
    const auto bits = _mm_and_si128 (_mm_castps_si128 (y), _mm_set1_epi32 (0x7fffffff));
    const auto x = _mm256_cvtps_pd (y);

    // Quadrant n and the remainder r = x - n pi / 2, in one rounding.
    const auto scaled = _mm256_mul_pd (x, _mm256_set1_pd (inverseHalfPi));
    const auto n = _mm_srai_epi32 (_mm_add_epi32 (_mm256_cvttpd_epi32 (scaled), _mm_set1_epi32 (0x800000)), 24);
    const auto r = _mm256_fnmadd_pd (_mm256_cvtepi32_pd (n), _mm256_set1_pd (halfPi), x);
    const auto r2 = _mm256_mul_pd (r, r);

    const auto sa = _mm256_fmadd_pd (r2, _mm256_set1_pd (s3), _mm256_set1_pd (s2));
    const auto r3 = _mm256_mul_pd (r2, r);
    const auto r5 = _mm256_mul_pd (r3, r2);
    const auto sb = _mm256_fmadd_pd (r3, _mm256_set1_pd (s1), r);
    const auto sine = _mm256_fmadd_pd (sa, r5, sb);

    const auto r4 = _mm256_mul_pd (r2, r2);
    const auto ca = _mm256_fmadd_pd (r2, _mm256_set1_pd (c1), _mm256_set1_pd (c0));
    const auto cb = _mm256_fmadd_pd (r2, _mm256_set1_pd (c4), _mm256_set1_pd (c3));
    const auto r6 = _mm256_mul_pd (r2, r4);
    const auto cc = _mm256_fmadd_pd (r4, _mm256_set1_pd (c2), ca);
    const auto cosine = _mm256_fmadd_pd (cb, r6, cc);

    // Odd quadrants take the cosine (the blend looks at the sign bits only, where the quadrant's lowest
    // bit lands); quadrants 2 and 3 negate, after the rounding to single precision, which is the same
    // for either sign.
    const auto odd = _mm256_castsi256_pd (_mm256_cvtepi32_epi64 (_mm_slli_epi32 (n, 31)));
    const auto negate = _mm_castsi128_ps (_mm_slli_epi32 (_mm_and_si128 (n, _mm_set1_epi32 (2)), 30));
    const auto result = _mm_xor_ps (_mm256_cvtpd_ps (_mm256_blendv_pd (sine, cosine, odd)), negate);

    // Below 2^-12 the sine is the argument itself.
    const auto tiny = _mm_castsi128_ps (_mm_cmplt_epi32 (bits, _mm_set1_epi32 (0x39800000)));
    return _mm_blendv_ps (result, y, tiny);
}

// The results of sineCore4 for the arguments it does not take, from std::sin.
__attribute__ ((target ("avx2,fma"), noinline)) __m128 largeSines (__m128 y, __m128 result, __m128i large) noexcept
{
    alignas (16) float arguments[4], results[4];
    _mm_store_ps (arguments, y);
    _mm_store_ps (results, result);
    alignas (16) std::int32_t isLarge[4];
    _mm_store_si128 ((__m128i*) isLarge, large);

    for (int k = 0; k < 4; ++k)
        if (isLarge[k] != 0)
            results[k] = std::sin (arguments[k]);

    return _mm_load_ps (results);
}

// Whether the size of any of G groups of four arguments is at least 120 or not finite: a sine that
// only std::sin gives.
template <int G>
__attribute__ ((target ("avx2,fma"), always_inline)) inline bool anyLarge (const __m128 (&v)[G]) noexcept
{
    const auto magnitude = _mm_set1_epi32 (0x7fffffff);
    auto largest = _mm_and_si128 (_mm_castps_si128 (v[0]), magnitude);

    for (int g = 1; g < G; ++g)
        largest = _mm_max_epi32 (largest, _mm_and_si128 (_mm_castps_si128 (v[g]), magnitude));

    return _mm_movemask_epi8 (_mm_cmpgt_epi32 (largest, _mm_set1_epi32 (0x42efffff))) != 0;
}

// The sines of two groups of four arguments in place. Both groups' steps run in one stretch of
// code, so that the core overlaps two chains of dependent steps. Unless mayBeLarge, no argument is
// large (anyLarge) and none is looked at.
template <bool mayBeLarge>
__attribute__ ((target ("avx2,fma"), always_inline)) inline void sines8 (__m128& y0, __m128& y1) noexcept
{
    const auto r0 = sineCore4 (y0);
    const auto r1 = sineCore4 (y1);

    if constexpr (mayBeLarge)
    {
        const auto limit = _mm_set1_epi32 (0x42efffff);
        const auto magnitude = _mm_set1_epi32 (0x7fffffff);
        const auto large0 = _mm_cmpgt_epi32 (_mm_and_si128 (_mm_castps_si128 (y0), magnitude), limit);
        const auto large1 = _mm_cmpgt_epi32 (_mm_and_si128 (_mm_castps_si128 (y1), magnitude), limit);

        y0 = _mm_movemask_epi8 (large0) != 0 ? largeSines (y0, r0, large0) : r0;
        y1 = _mm_movemask_epi8 (large1) != 0 ? largeSines (y1, r1, large1) : r1;
    }
    else
    {
        y0 = r0;
        y1 = r1;
    }
}

// The sines of G groups of four arguments in place, two groups side by side where there are two.
template <int G, bool mayBeLarge>
__attribute__ ((target ("avx2,fma"), always_inline)) inline void sinesOf (__m128 (&v)[G]) noexcept
{
    for (int g = 0; g + 1 < G; g += 2)
        sines8<mayBeLarge> (v[g], v[g + 1]);

    if constexpr (G % 2 != 0)
    {
        const auto r = sineCore4 (v[G - 1]);

        if constexpr (mayBeLarge)
        {
            const auto large = _mm_cmpgt_epi32 (_mm_and_si128 (_mm_castps_si128 (v[G - 1]), _mm_set1_epi32 (0x7fffffff)),
                                                _mm_set1_epi32 (0x42efffff));
            v[G - 1] = _mm_movemask_epi8 (large) != 0 ? largeSines (v[G - 1], r, large) : r;
        }
        else
        {
            v[G - 1] = r;
        }
    }
}

// The sine fold before its low cut, e in sineFoldCurve, on G groups of four arguments in place: the
// groups take each step together, so that the core overlaps their chains of dependent steps.
template <int G, bool mayBeLarge>
__attribute__ ((target ("avx2,fma"), always_inline)) inline void foldGroupsChecking (__m128 (&v)[G]) noexcept
{
    const auto offset = _mm_set1_ps (0.1f);
    sinesOf<G, mayBeLarge> (v);

    for (int g = 0; g < G; ++g)
    {
        auto p = _mm_mul_ps (v[g], v[g]);

        for (int k = 0; k < 6; ++k)
            p = _mm_mul_ps (p, v[g]);

        v[g] = _mm_sub_ps (_mm_add_ps (p, v[g]), offset);
    }

    sinesOf<G, mayBeLarge> (v);

    for (int g = 0; g < G; ++g)
        v[g] = _mm_sub_ps (_mm_add_ps (_mm_mul_ps (_mm_mul_ps (_mm_mul_ps (v[g], v[g]), v[g]), v[g]), v[g]), offset);

    sinesOf<G, mayBeLarge> (v);

    for (int g = 0; g < G; ++g)
        v[g] = _mm_sub_ps (_mm_add_ps (_mm_mul_ps (v[g], v[g]), v[g]), offset);
}

// foldGroupsChecking, with every argument looked at only where one of the first sines' is large: the
// sine of a smaller argument lies in -1 ... 1, so the later sines' arguments (s^8 + s - 0.1 and
// c^4 + c - 0.1) then lie in -1.1 ... 1.9.
template <int G>
__attribute__ ((target ("avx2,fma"), always_inline)) inline void foldGroups (__m128 (&v)[G]) noexcept
{
    if (anyLarge (v))
        foldGroupsChecking<G, true> (v);
    else
        foldGroupsChecking<G, false> (v);
}

// foldGroups on numSamples arguments rounded up to a multiple of foldStep.
__attribute__ ((target ("avx2,fma"))) void foldRun (const float* arguments, float* folded, int numSamples) noexcept
{
    constexpr int groups = foldStep / 4;

    for (int i = 0; i < numSamples; i += foldStep)
    {
        __m128 v[groups];

        for (int g = 0; g < groups; ++g)
            v[g] = _mm_loadu_ps (arguments + i + 4 * g);

        foldGroups (v);

        for (int g = 0; g < groups; ++g)
            _mm_storeu_ps (folded + i + 4 * g, v[g]);
    }
}
} // namespace fusedSine

// The platform's scalar sine takes its fused multiply-add form on processors with AVX2 and FMA.
bool fusedSineAvailable() noexcept
{
    return processorFeatures::avx2AndFma;
}

// Fills arguments with a x for a stretch of a run, padded with zeros to whole vector steps.
void foldArguments (float* arguments, const double* run, int length, float a) noexcept
{
    for (int i = 0; i < length; ++i)
        arguments[i] = static_cast<float> (a * run[i]);

    for (int i = length; i < ((length + foldStep - 1) / foldStep) * foldStep; ++i)
        arguments[i] = 0.0f;
}

// The sine fold's low cut (lowCutFold's steps) on N runs of raw values side by side, each with its
// follower, so that the followers' recursions overlap; each result is blended into its run with the
// run's dry share. The states stay in registers for the run.
template <size_t N>
void lowCutRuns (const std::array<stk::OnePoleLP*, N>& followers, const std::array<const float*, N>& folded,
                 const std::array<double*, N>& runs, int length, const std::array<double, N>& dryShares) noexcept
{
    double states[N][foldRunLength];
    double state[N], p[N];

    for (size_t k = 0; k < N; ++k)
    {
        p[k] = followers[k]->coefficient;
        state[k] = followers[k]->state;
    }

    for (int i = 0; i < length; ++i)
        for (size_t k = 0; k < N; ++k)
            states[k][i] = state[k] = (1.0 - p[k]) * folded[k][i] + p[k] * state[k];

    for (size_t k = 0; k < N; ++k)
    {
        // A state that is not finite stays so to the end of the run, so a finite last state means none
        // needed the reset; otherwise the run is stepped again with it.
        if (! std::isfinite (state[k]))
        {
            state[k] = followers[k]->state;

            for (int i = 0; i < length; ++i)
            {
                states[k][i] = state[k] = (1.0 - p[k]) * folded[k][i] + p[k] * state[k];

                if (! std::isfinite (state[k]))
                    state[k] = sineFoldRestValue;
            }
        }

        followers[k]->state = state[k];
    }

    for (size_t k = 0; k < N; ++k)
        for (int i = 0; i < length; ++i)
            runs[k][i] = static_cast<double> (K_518::sineFoldCurveGain * static_cast<float> (folded[k][i] - states[k][i]))
                         + dryShares[k] * runs[k][i];
}

// What the four paths of cubicThenFoldStereo (the first series on channels 0 and 1, then the second)
// hold for the whole run: each lane's amounts and dry shares
// as the settled saturators' runs use them, its fold's follower coefficient and the follower's state.
struct SeriesLaneSettings
{
    alignas (32) double cubicAmount[4], cubicDry[4], foldAmount[4], foldDry[4], coefficient[4], complement[4], state[4];
};

struct SeriesLanes
{
    __m256d cubicAmount, cubicDry, foldAmount, foldDry, coefficient, complement;
};

// The four paths' followers over G samples' raw values e[g] in turn, each follower that is not finite
// starting again from the curve's value at silence; states[g] takes the states before such a restart.
// Returns the last state.
template <int G>
__attribute__ ((target ("avx2,fma"), always_inline)) inline __m256d restartingFollowers (__m256d complement, __m256d coefficient, __m256d state,
                                                                                        const __m256d (&e)[G], __m256d (&states)[G]) noexcept
{
    const auto magnitude = _mm256_castsi256_pd (_mm256_set1_epi64x (0x7fffffffffffffff));
    const auto largest = _mm256_set1_pd (std::numeric_limits<double>::max());
    const auto rest = _mm256_set1_pd ((double) sineFoldRestValue);

    for (int g = 0; g < G; ++g)
    {
        states[g] = state = _mm256_add_pd (_mm256_mul_pd (complement, e[g]), _mm256_mul_pd (coefficient, state));
        const auto finite = _mm256_cmp_pd (_mm256_and_pd (state, magnitude), largest, _CMP_LE_OQ);
        state = _mm256_blendv_pd (rest, state, finite);
    }

    return state;
}

// restartingFollowers out of line, for the rare steps that need it.
template <int G>
__attribute__ ((target ("avx2,fma"), noinline)) __m256d restartingFollowersOutOfLine (__m256d complement, __m256d coefficient, __m256d state,
                                                                                      const __m256d (&e)[G], __m256d (&states)[G]) noexcept
{
    return restartingFollowers (complement, coefficient, state, e, states);
}

// Frames of a stereo run from sample t, each as both channels twice: left, right, left, right.
template <int G>
__attribute__ ((target ("avx2,fma"), always_inline)) inline void loadFrames (const std::array<const double*, 2>& input, int t,
                                                                            __m256d (&x)[G]) noexcept
{
    int g = 0;

    for (; g + 4 <= G; g += 4)
    {
        const auto left = _mm256_loadu_pd (input[0] + t + g), right = _mm256_loadu_pd (input[1] + t + g);
        const auto evenFrames = _mm256_unpacklo_pd (left, right), oddFrames = _mm256_unpackhi_pd (left, right);
        x[g] = _mm256_permute2f128_pd (evenFrames, evenFrames, 0x00);
        x[g + 1] = _mm256_permute2f128_pd (oddFrames, oddFrames, 0x00);
        x[g + 2] = _mm256_permute2f128_pd (evenFrames, evenFrames, 0x11);
        x[g + 3] = _mm256_permute2f128_pd (oddFrames, oddFrames, 0x11);
    }

    for (; g < G; ++g)
    {
        const auto frame = _mm_set_pd (input[1][t + g], input[0][t + g]);
        x[g] = _mm256_insertf128_pd (_mm256_castpd128_pd256 (frame), frame, 1);
    }
}

// Each of G samples' four lanes into its path's output from sample t.
template <int G>
__attribute__ ((target ("avx2,fma"), always_inline)) inline void storeLanes (const __m256d (&out)[G],
                                                                            const std::array<std::array<double*, 2>, 2>& outputs,
                                                                            int t) noexcept
{
    int g = 0;

    for (; g + 4 <= G; g += 4)
    {
        const auto a = _mm256_unpacklo_pd (out[g], out[g + 1]), b = _mm256_unpackhi_pd (out[g], out[g + 1]);
        const auto c = _mm256_unpacklo_pd (out[g + 2], out[g + 3]), d = _mm256_unpackhi_pd (out[g + 2], out[g + 3]);
        _mm256_storeu_pd (outputs[0][0] + t + g, _mm256_permute2f128_pd (a, c, 0x20));
        _mm256_storeu_pd (outputs[0][1] + t + g, _mm256_permute2f128_pd (b, d, 0x20));
        _mm256_storeu_pd (outputs[1][0] + t + g, _mm256_permute2f128_pd (a, c, 0x31));
        _mm256_storeu_pd (outputs[1][1] + t + g, _mm256_permute2f128_pd (b, d, 0x31));
    }

    for (; g < G; ++g)
    {
        alignas (32) double lanes[4];
        _mm256_store_pd (lanes, out[g]);
        outputs[0][0][t + g] = lanes[0];
        outputs[0][1][t + g] = lanes[1];
        outputs[1][0][t + g] = lanes[2];
        outputs[1][1][t + g] = lanes[3];
    }
}

// cubicThenFoldStereo on G consecutive samples from sample t: the steps of cubicRun4, foldGroups and
// lowCutFold on the four paths side by side, the G samples' groups together, then the low cuts in order.
template <int G>
__attribute__ ((target ("avx2,fma"), always_inline)) inline void cubicThenFoldStep (const SeriesLanes& lanes, __m256d& state,
                                                                       const std::array<const double*, 2>& input,
                                                                       const std::array<std::array<double*, 2>, 2>& outputs,
                                                                       int t) noexcept
{
    __m256d x[G], y[G];
    __m128 v[G];
    loadFrames (input, t, x);

    for (int g = 0; g < G; ++g)
        v[g] = limitedProduct4 (lanes.cubicAmount, x[g]);

    for (int pass = 0; pass < 3; ++pass)
        for (int g = 0; g < G; ++g)
            v[g] = cubicPass4 (v[g]);

    for (int g = 0; g < G; ++g)
    {
        y[g] = _mm256_add_pd (_mm256_cvtps_pd (_mm_mul_ps (v[g], _mm_set1_ps (K_518::cubicCurveGain))),
                              _mm256_mul_pd (lanes.cubicDry, x[g]));
        v[g] = _mm256_cvtpd_ps (_mm256_mul_pd (lanes.foldAmount, y[g]));
    }

    fusedSine::foldGroups (v);

    __m256d e[G], states[G];

    for (int g = 0; g < G; ++g)
        e[g] = _mm256_cvtps_pd (v[g]);

    if constexpr (G < 4)
    {
        // A few samples cost less with the check at each.
        state = restartingFollowers (lanes.complement, lanes.coefficient, state, e, states);
    }
    else
    {
        // The followers' recursion alone: a state that is not finite stays so for every later sample,
        // so a finite last state means no follower needed a restart; otherwise the samples are
        // followed again with the restarts.
        const auto first = state;

        for (int g = 0; g < G; ++g)
            states[g] = state = _mm256_add_pd (_mm256_mul_pd (lanes.complement, e[g]), _mm256_mul_pd (lanes.coefficient, state));

        const auto finite = _mm256_cmp_pd (_mm256_and_pd (state, _mm256_castsi256_pd (_mm256_set1_epi64x (0x7fffffffffffffff))),
                                           _mm256_set1_pd (std::numeric_limits<double>::max()), _CMP_LE_OQ);

        if (_mm256_movemask_pd (finite) != 0xf)
            state = restartingFollowersOutOfLine (lanes.complement, lanes.coefficient, first, e, states);
    }

    __m256d out[G];

    for (int g = 0; g < G; ++g)
    {
        const auto r = _mm256_cvtpd_ps (_mm256_sub_pd (e[g], states[g]));
        out[g] = _mm256_add_pd (_mm256_cvtps_pd (_mm_mul_ps (_mm_set1_ps (K_518::sineFoldCurveGain), r)), _mm256_mul_pd (lanes.foldDry, y[g]));
    }

    storeLanes (out, outputs, t);
}

// A setting's four lanes in two halves, each series' pair as cubicThenFoldStereo has just written it:
// one load across both halves' stores would wait until they had left the store buffer.
__attribute__ ((target ("avx2,fma"), always_inline)) inline __m256d inHalves (const double (&lanes)[4]) noexcept
{
    return _mm256_insertf128_pd (_mm256_castpd128_pd256 (_mm_load_pd (lanes)), _mm_load_pd (lanes + 2), 1);
}

// cubicThenFoldStereo on a run; the followers' states come from and return to settings.state.
__attribute__ ((target ("avx2,fma"))) void runCubicThenFoldStereo (SeriesLaneSettings& settings,
                                                                     const std::array<const double*, 2>& input,
                                                                     const std::array<std::array<double*, 2>, 2>& outputs,
                                                                     int numSamples) noexcept
{
    const SeriesLanes lanes { inHalves (settings.cubicAmount), inHalves (settings.cubicDry), inHalves (settings.foldAmount),
                              inHalves (settings.foldDry),     inHalves (settings.coefficient), inHalves (settings.complement) };
    auto state = inHalves (settings.state);
    int t = 0;

    // Eight samples' chains of dependent steps side by side keep the core busy; only the followers
    // wait for the sample before.
    for (; t + 8 <= numSamples; t += 8)
        cubicThenFoldStep<8> (lanes, state, input, outputs, t);

    if (t + 4 <= numSamples)
    {
        cubicThenFoldStep<4> (lanes, state, input, outputs, t);
        t += 4;
    }

    switch (numSamples - t)
    {
        case 3: cubicThenFoldStep<3> (lanes, state, input, outputs, t); break;
        case 2: cubicThenFoldStep<2> (lanes, state, input, outputs, t); break;
        case 1: cubicThenFoldStep<1> (lanes, state, input, outputs, t); break;
        default: break;
    }

    _mm256_store_pd (settings.state, state);
}
#endif
} // namespace

std::atomic<float> K_518::lowCutFrequency { 3.0f };
const float K_518::cubicCurveGain = std::pow (10.0f, -0.2f);
const float K_518::sineFoldCurveGain = std::pow (10.0f, 0.2f);

K_518::K_518 (stk::DSPHost* host)
    : lowPassLeft (host), lowPassRight (host)
{
    lowPassLeft.state = sineFoldRestValue;
    lowPassRight.state = sineFoldRestValue;
}

void makeSaturator (std::unique_ptr<K_518>& out, stk::DSPHost* host)
{
    out = std::make_unique<K_518> (host);
}

void K_518::setAmount (float x)
{
    if (x > switchOffAmount)
    {
        amount = std::min (1.0f, x);
        processRoutine = &K_518::activeRoutine;
    }
    else
    {
        amount = 0.0f;
        processRoutine = &K_518::bypassRoutine;
    }

    amountGlide.setTargetValue (amount);
}

void K_518::setCurve (int mode)
{
    if (mode == curveMode)
        return;

    curveMode = mode;

    if (mode == 1)
        curveFunction = &K_518::sineFoldCurve;
    else if (mode == 0)
        curveFunction = &K_518::cubicCurve;
}

void K_518::setLowCut (float f)
{
    lowCutFrequency.store (f, std::memory_order_relaxed);
    tuneFollowers (f);
}

void K_518::prepare (const juce::dsp::ProcessSpec& spec)
{
    sampleRate = static_cast<int> (spec.sampleRate);
    tuneFollowers (lowCutFrequency.load (std::memory_order_relaxed));
    lowPassLeft.state = sineFoldRestValue;
    lowPassRight.state = sineFoldRestValue;
    amountGlide.reset (static_cast<int> (std::floor (glideSeconds * sampleRate)));
}

void K_518::tuneFollowers (float f)
{
    lowPassLeft.setCutoff (f);
    lowPassRight.setCutoff (f);
}

void K_518::activeRoutine (double& x, int channel)
{
    const auto a = static_cast<float> (amountGlide.getNextValue());
    const auto u = static_cast<float> (a * x);
    const double y = (this->*curveFunction) (u, channel);
    x = y + static_cast<double> (1.0f - a) * x;
}

bool K_518::switchesOff (float x) noexcept
{
    return ! (x > switchOffAmount);
}

void K_518::processTowardsAmounts (double* samples, int numSamples, int channel, const float* amounts) noexcept
{
    const auto cubic = curveFunction == &K_518::cubicCurve;

    for (int i = 0; i < numSamples; ++i)
    {
        setAmount (amounts[i]);

        if (processRoutine == &K_518::bypassRoutine)
            continue;

        auto& x = samples[i];
        const auto a = static_cast<float> (amountGlide.getNextValue());
        const auto u = static_cast<float> (a * x);
        const double y = cubic ? cubicCurve (u, channel) : sineFoldCurve (u, channel);
        x = y + static_cast<double> (1.0f - a) * x;
    }
}

void K_518::processBlock (double* samples, int numSamples, int channel)
{
    if (processRoutine == &K_518::bypassRoutine)
        return;

    if (isGliding())
    {
       #if K407_WIDE_CUBIC
        // A run shorter than one vector costs less sample by sample.
        if (curveFunction == &K_518::cubicCurve && numSamples >= 4 && processorFeatures::avx)
        {
            glideCubic (samples, numSamples);
            return;
        }
       #endif

        for (int i = 0; i < numSamples; ++i)
            activeRoutine (samples[i], channel);

        return;
    }

    // A settled glide answers its target at every step.
    const auto a = static_cast<float> (amountGlide.getTargetValue());

    if (curveFunction != &K_518::sineFoldCurve)
    {
        cubicRun (samples, numSamples, a, cubicCurveGain);
        return;
    }

   #if K407_SINE_FOLD_KERNEL
    // A run shorter than one vector would pay for four sines where it needs one.
    if (numSamples >= 4 && fusedSineAvailable())
    {
        if (channel == 0 || channel == 1)
            foldSettledRuns<1> ({ this }, { channel }, { samples }, numSamples);
        else
            foldWithoutLowCut (samples, numSamples);

        return;
    }
   #endif

    const auto dryShare = static_cast<double> (1.0f - a);

    for (int i = 0; i < numSamples; ++i)
        samples[i] = sineFoldCurve (static_cast<float> (a * samples[i]), channel) + dryShare * samples[i];
}

void K_518::processStereoInTurn (double* left, double* right, int numSamples) noexcept
{
    if (processRoutine == &K_518::bypassRoutine)
        return;

    // Settled, the channels share nothing, so they may run one after the other or side by side.
    if (! isGliding())
    {
        double* channels[] = { left, right };
        processChannels (juce::dsp::AudioBlock<double> (channels, 2, (size_t) numSamples));
        return;
    }

   #if defined (__SSE2__)
    // A run shorter than one vector costs less with the channels side by side, sample by sample.
    if (curveFunction == &K_518::cubicCurve && numSamples < 4)
    {
        for (int i = 0; i < numSamples; ++i)
        {
            const auto a = static_cast<float> (amountGlide.getNextValue());
            cubicStereoSample (left[i], right[i], a, static_cast<float> (amountGlide.getNextValue()), cubicCurveGain);
        }

        return;
    }
   #endif

   #if K407_WIDE_CUBIC
    if (curveFunction == &K_518::cubicCurve && processorFeatures::avx)
    {
        glideCubicInTurn (left, right, numSamples);
        return;
    }
   #endif

    for (int i = 0; i < numSamples; ++i)
    {
        activeRoutine (left[i], 0);
        activeRoutine (right[i], 1);
    }
}

void K_518::processChannels (juce::dsp::AudioBlock<double> block)
{
    const auto numSamples = static_cast<int> (block.getNumSamples());
    const auto numChannels = static_cast<int> (block.getNumChannels());
    int channel = 0;

   #if K407_SINE_FOLD_KERNEL
    // Settled, the channels share nothing, so the first two may take their low cuts side by side.
    if (foldsFirstTwoTogether (block))
    {
        foldSettledRuns<2> ({ this, this }, { 0, 1 }, { block.getChannelPointer (0), block.getChannelPointer (1) }, numSamples);
        channel = 2;
    }
   #endif

   #if defined (__SSE2__)
    if (numChannels == 2 && numSamples < 4 && processRoutine == &K_518::activeRoutine && curveFunction == &K_518::cubicCurve)
    {
        cubicShortStereoRun (block.getChannelPointer (0), block.getChannelPointer (1), numSamples);
        return;
    }
   #endif

    // Settled, the first two may also take the cubic curve side by side.
    if (channel == 0 && numChannels >= 2 && numSamples >= 4 && isSettledOn (&K_518::cubicCurve))
    {
        cubicStereoRun (block.getChannelPointer (0), block.getChannelPointer (1), numSamples,
                        static_cast<float> (amountGlide.getTargetValue()), cubicCurveGain);
        channel = 2;
    }

   #if K407_WIDE_CUBIC
    // Gliding, the first two take their runs' amounts in turn and then the curve side by side.
    if (channel == 0 && numChannels >= 2 && numSamples >= 4 && numSamples <= glideRunLength && processRoutine == &K_518::activeRoutine
        && isGliding() && curveFunction == &K_518::cubicCurve && processorFeatures::avx)
    {
        glideCubicStereo (block.getChannelPointer (0), block.getChannelPointer (1), numSamples);
        channel = 2;
    }
   #endif

    for (; channel < numChannels; ++channel)
        processBlock (block.getChannelPointer (static_cast<size_t> (channel)), numSamples, channel);
}

void K_518::processChannelsTogether (K_518& first, juce::dsp::AudioBlock<double> x, K_518& second, juce::dsp::AudioBlock<double> y)
{
   #if K407_SINE_FOLD_KERNEL
    // The two saturators share nothing, so all four low cuts may run side by side.
    if (x.getNumSamples() == y.getNumSamples() && first.foldsFirstTwoTogether (x) && second.foldsFirstTwoTogether (y))
    {
        const auto numSamples = static_cast<int> (x.getNumSamples());
        foldSettledRuns<4> ({ &first, &first, &second, &second }, { 0, 1, 0, 1 },
                            { x.getChannelPointer (0), x.getChannelPointer (1), y.getChannelPointer (0), y.getChannelPointer (1) },
                            numSamples);

        for (size_t c = 2; c < x.getNumChannels(); ++c)
            first.processBlock (x.getChannelPointer (c), numSamples, static_cast<int> (c));

        for (size_t c = 2; c < y.getNumChannels(); ++c)
            second.processBlock (y.getChannelPointer (c), numSamples, static_cast<int> (c));

        return;
    }
   #endif

    first.processChannels (x);
    second.processChannels (y);
}

bool K_518::isSettledOn (CurveFunction curve) const noexcept
{
    return processRoutine == &K_518::activeRoutine && ! isGliding() && curveFunction == curve;
}

bool K_518::cubicThenFoldStereo (const std::array<K_518*, 2>& cubics, const std::array<K_518*, 2>& folds,
                                 const std::array<const double*, 2>& input,
                                 const std::array<std::array<double*, 2>, 2>& outputs, int numSamples) noexcept
{
   #if K407_SINE_FOLD_KERNEL
    if (! fusedSineAvailable())
        return false;

    for (size_t k = 0; k < 2; ++k)
        if (! cubics[k]->isSettledOn (&K_518::cubicCurve) || ! folds[k]->isSettledOn (&K_518::sineFoldCurve))
            return false;

    // A settled glide answers its target at every step.
    SeriesLaneSettings settings;

    for (size_t k = 0; k < 2; ++k)
    {
        const auto a = static_cast<float> (cubics[k]->amountGlide.getTargetValue());
        const auto b = static_cast<float> (folds[k]->amountGlide.getTargetValue());

        for (size_t c = 0; c < 2; ++c)
        {
            const auto& follower = c == 0 ? folds[k]->lowPassLeft : folds[k]->lowPassRight;
            const auto lane = 2 * k + c;
            settings.cubicAmount[lane] = (double) a;
            settings.cubicDry[lane] = static_cast<double> (1.0f - a);
            settings.foldAmount[lane] = (double) b;
            settings.foldDry[lane] = static_cast<double> (1.0f - b);
            settings.coefficient[lane] = follower.coefficient;
            settings.complement[lane] = 1.0 - follower.coefficient;
            settings.state[lane] = follower.state;
        }
    }

    runCubicThenFoldStereo (settings, input, outputs, numSamples);

    for (size_t k = 0; k < 2; ++k)
    {
        folds[k]->lowPassLeft.state = settings.state[2 * k];
        folds[k]->lowPassRight.state = settings.state[2 * k + 1];
    }

    return true;
   #else
    juce::ignoreUnused (cubics, folds, input, outputs, numSamples);
    return false;
   #endif
}

template <typename Store>
void K_518::takeGlideAmounts (int count, Store&& store) noexcept
{
    auto glide = amountGlide;

    for (int k = 0; k < count; ++k)
        store (k, static_cast<float> (glide.getNextValue()));

    amountGlide = glide;
}

#if defined (__SSE2__)
void K_518::cubicShortStereoRun (double* left, double* right, int numSamples) noexcept
{
    float amounts[2][4];

    for (auto& channelAmounts : amounts)
        for (int i = 0; i < numSamples; ++i)
            channelAmounts[i] = static_cast<float> (amountGlide.getNextValue());

    for (int i = 0; i < numSamples; ++i)
        cubicStereoSample (left[i], right[i], amounts[0][i], amounts[1][i], cubicCurveGain);
}
#endif

#if K407_WIDE_CUBIC
void K_518::glideCubic (double* samples, int numSamples) noexcept
{
    alignas (16) float amounts[glideRunLength];

    for (int start = 0; start < numSamples; start += glideRunLength)
    {
        const auto length = std::min (glideRunLength, numSamples - start);
        auto* run = samples + start;

        takeGlideAmounts (length, [&amounts] (int k, float a) { amounts[k] = a; });

        glideCubicFrom (cubicRun4<true> (run, length, amounts, 0.0f, 0.0, cubicCurveGain), run, length, amounts, cubicCurveGain);
    }
}

void K_518::glideCubicStereo (double* left, double* right, int numSamples) noexcept
{
    alignas (16) float amounts[2][glideRunLength];

    for (auto& channelAmounts : amounts)
        takeGlideAmounts (numSamples, [&channelAmounts] (int k, float a) { channelAmounts[k] = a; });

    glideCubicPair (left, right, numSamples, amounts[0], amounts[1], cubicCurveGain);
}

void K_518::glideCubicInTurn (double* left, double* right, int numSamples) noexcept
{
    alignas (16) float amounts[2][glideRunLength];

    for (int start = 0; start < numSamples; start += glideRunLength)
    {
        const auto length = std::min (glideRunLength, numSamples - start);

        // The samples take the amounts in turn, left then right.
        takeGlideAmounts (2 * length, [&amounts] (int k, float a) { amounts[k & 1][k >> 1] = a; });

        glideCubicPair (left + start, right + start, length, amounts[0], amounts[1], cubicCurveGain);
    }
}
#endif

#if K407_SINE_FOLD_KERNEL
bool K_518::foldsFirstTwoTogether (const juce::dsp::AudioBlock<double>& block) const noexcept
{
    return block.getNumChannels() >= 2 && block.getNumSamples() >= 4 && processRoutine == &K_518::activeRoutine && ! isGliding()
           && curveFunction == &K_518::sineFoldCurve && fusedSineAvailable();
}

template <size_t N>
void K_518::foldSettledRuns (const std::array<K_518*, N>& saturators, const std::array<int, N>& channels,
                             const std::array<double*, N>& runs, int numSamples) noexcept
{
    // A settled glide answers its target at every step.
    std::array<float, N> a;
    std::array<double, N> dryShares;
    std::array<stk::OnePoleLP*, N> followers;

    for (size_t k = 0; k < N; ++k)
    {
        a[k] = static_cast<float> (saturators[k]->amountGlide.getTargetValue());
        dryShares[k] = static_cast<double> (1.0f - a[k]);
        followers[k] = channels[k] == 0 ? &saturators[k]->lowPassLeft : &saturators[k]->lowPassRight;
    }

    alignas (16) float arguments[foldRunLength], folded[N][foldRunLength];

    for (int start = 0; start < numSamples; start += foldRunLength)
    {
        const auto length = std::min (foldRunLength, numSamples - start);
        std::array<const float*, N> foldedRuns;
        std::array<double*, N> stretches;

        for (size_t k = 0; k < N; ++k)
        {
            foldArguments (arguments, runs[k] + start, length, a[k]);
            fusedSine::foldRun (arguments, folded[k], length);
            foldedRuns[k] = folded[k];
            stretches[k] = runs[k] + start;
        }

        lowCutRuns<N> (followers, foldedRuns, stretches, length, dryShares);
    }
}

void K_518::foldWithoutLowCut (double* samples, int numSamples) noexcept
{
    const auto a = static_cast<float> (amountGlide.getTargetValue());
    const auto dryShare = static_cast<double> (1.0f - a);
    alignas (16) float arguments[foldRunLength], folded[foldRunLength];

    for (int start = 0; start < numSamples; start += foldRunLength)
    {
        const auto length = std::min (foldRunLength, numSamples - start);
        auto* run = samples + start;
        foldArguments (arguments, run, length, a);
        fusedSine::foldRun (arguments, folded, length);

        for (int i = 0; i < length; ++i)
            run[i] = static_cast<double> (sineFoldCurveGain * folded[i]) + dryShare * run[i];
    }
}
#endif

double K_518::cubicCurve (double x, int)
{
    return tripleCubic (juce::jlimit (-1.0f, 1.0f, static_cast<float> (x))) * cubicCurveGain;
}

double K_518::sineFoldCurve (double x, int channel)
{
    const float s = std::sin (static_cast<float> (x));
    const float c = std::sin (s * s * s * s * s * s * s * s + s - 0.1f);
    const float d = std::sin (c * c * c * c + c - 0.1f);
    return lowCutFold (d * d + d - 0.1f, channel);
}

double K_518::lowCutFold (float e, int channel)
{
    float r = e;

    if (channel == 0 || channel == 1)
    {
        auto& follower = channel == 0 ? lowPassLeft : lowPassRight;
        r = static_cast<float> (e - follower.process (e));

        // A non-finite input would otherwise hold the follower at NaN for good.
        if (! std::isfinite (follower.state))
            follower.state = sineFoldRestValue;
    }

    return sineFoldCurveGain * r;
}

SaturatorPair::SaturatorPair (stk::DSPHost* hostToUse)
    : host (hostToUse)
{
    makeSaturator (first, host);
    makeSaturator (second, host);
}

void SaturatorPair::setDrive (float x)
{
    first->setAmount (std::min (1.0f, x));
    second->setAmount (x > 1.0f ? x - 1.0f : 0.0f);
}

void SaturatorPair::prepare (const juce::dsp::ProcessSpec& spec)
{
    first->prepare (spec);
    second->prepare (spec);

    for (auto* saturator : { first.get(), second.get() })
    {
        saturator->setCurve (0);
        saturator->setLowCut (lowCut);
        saturator->setAmount (0.0f);
    }
}

void SaturatorPair::process (juce::AudioBuffer<double>& buffer)
{
    // Each saturator's glide and followers see the channels' samples in the same order either way,
    // so the second may follow the first over the whole buffer.
    first->processChannels (buffer);
    second->processChannels (buffer);
}

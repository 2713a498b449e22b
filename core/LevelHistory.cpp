#include "core/LevelHistory.h"

#include "core/OrderedFloatSum.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include <emmintrin.h>

namespace
{
struct Grids
{
    Grids()
    {
        for (int g = 0; g < LevelHistory::numGrids; ++g)
        {
            const orderedFloatSum::detail::Grid grid (LevelHistory::lowestGrid + g);
            inverse[(size_t) g] = grid.inverse;
            halfSpacing[(size_t) g] = grid.halfSpacing;
            centre[(size_t) g] = grid.centre;
            largest[(size_t) g] = grid.largest;
        }
    }

    std::array<float, LevelHistory::numGrids> inverse, halfSpacing, centre, largest;
};

const Grids grids;

// What `value` contributes on every grid, four grids at a time by the single-precision operations a
// grid on its own takes. A value outside a grid's range counts no steps there, as the whole number
// may not exist.
LevelHistory::Share shareOf (float value) noexcept
{
    LevelHistory::Share share {};
    const auto v = _mm_set1_ps (value);
    const auto magnitude = _mm_andnot_ps (_mm_set1_ps (-0.0f), v);

    for (size_t g = 0; g < (size_t) LevelHistory::numGrids; g += 8)
    {
        __m128i refused[2];

        for (size_t half = 0; half < 2; ++half)
        {
            const auto k = g + 4 * half;
            const auto centre = _mm_loadu_ps (grids.centre.data() + k);

            // Values below half the binade keep centre + value inside it; not finite fails here too.
            const auto inRange = _mm_cmplt_ps (magnitude, _mm_loadu_ps (grids.largest.data() + k));

            // The grid multiple nearest to the value, exactly (both sums lie in the centre's binade).
            const auto nearest = _mm_and_ps (inRange, _mm_sub_ps (_mm_add_ps (v, centre), centre));
            const auto distance = _mm_andnot_ps (_mm_set1_ps (-0.0f), _mm_sub_ps (v, nearest));
            const auto tie = _mm_cmpeq_ps (distance, _mm_loadu_ps (grids.halfSpacing.data() + k));
            const auto steps = _mm_cvttps_epi32 (_mm_mul_ps (nearest, _mm_loadu_ps (grids.inverse.data() + k)));
            _mm_storeu_si128 (reinterpret_cast<__m128i*> (share.steps.data() + k), steps);

            // Masks of all ones are -1: refused where out of range or on a tie.
            refused[half] = _mm_sub_epi32 (_mm_setzero_si128(), _mm_castps_si128 (_mm_or_ps (_mm_andnot_ps (inRange, _mm_castsi128_ps (_mm_set1_epi32 (-1))), tie)));
        }

        _mm_storeu_si128 (reinterpret_cast<__m128i*> (share.refused.data() + g), _mm_packs_epi32 (refused[0], refused[1]));
    }

    share.positive = value > 0.0f ? 1 : 0;
    share.negative = value < 0.0f ? 1 : 0;
    return share;
}

// What replacing `leaving` by `arriving` changes in the counts of their run.
LevelHistory::Share changeOf (const LevelHistory::Share& leaving, const LevelHistory::Share& arriving) noexcept
{
    LevelHistory::Share change {};

    for (size_t g = 0; g < (size_t) LevelHistory::numGrids; ++g)
    {
        change.steps[g] = arriving.steps[g] - leaving.steps[g];
        change.refused[g] = (std::int16_t) (arriving.refused[g] - leaving.refused[g]);
    }

    change.positive = (std::int16_t) (arriving.positive - leaving.positive);
    change.negative = (std::int16_t) (arriving.negative - leaving.negative);
    return change;
}

float addSerially (float sum, const float* values, int n) noexcept
{
    for (int i = 0; i < n; ++i)
        sum += values[i];

    return sum;
}


// A sum on a grid holds fewer than 2^24 steps, and a run of its sign adds fewer than 2^29: a run
// counted as this many steps takes any sum of that sign past its binade, where no run is taken.
constexpr std::int32_t refusedSteps = 1 << 30;

// From 2^24 steps on, the additions round on the next binade's coarser grid.
bool staysOnGrid (std::int32_t steps) noexcept { return steps > -(1 << 24) && steps < (1 << 24); }

// A sum in the binade 2^e <= |sum| < 2^(e+1) as whole steps of its grid is its significand with its
// sign, and back (runs keep 2^23 <= |steps| < 2^24): taken from the bits alone, exactly, so no
// multiplication and conversion lengthen the chain from one binade to the next.
std::int32_t stepsOf (float sum) noexcept
{
    std::uint32_t bits;
    std::memcpy (&bits, &sum, sizeof (bits));
    const auto steps = (std::int32_t) ((bits & 0x7fffffu) | 0x800000u);
    return (std::int32_t) bits < 0 ? -steps : steps;
}

float sumOf (std::int32_t steps, int e) noexcept
{
    const auto negative = steps < 0;
    const auto magnitude = (std::uint32_t) (negative ? -steps : steps);
    const auto bits = (negative ? 0x80000000u : 0u) | (((std::uint32_t) (e + 126) << 23) + magnitude);
    float sum;
    std::memcpy (&sum, &bits, sizeof (sum));
    return sum;
}
} // namespace

template <int span>
void LevelHistory::Counts<span>::reset (int numPlaces)
{
    runs = (size_t) (numPlaces / span);
    steps.assign (runs * (size_t) numGrids, 0);
    refused.assign (runs * (size_t) numGrids, 0);
    positive.assign (runs, 0);
    negative.assign (runs, 0);
    takenByNegative.assign (runs * (size_t) numGrids, 0);
    takenByPositive.assign (runs * (size_t) numGrids, 0);
}

template <int span>
void LevelHistory::Counts<span>::clear() noexcept
{
    std::fill (steps.begin(), steps.end(), 0);
    std::fill (refused.begin(), refused.end(), (std::int16_t) 0);
    std::fill (positive.begin(), positive.end(), (std::int16_t) 0);
    std::fill (negative.begin(), negative.end(), (std::int16_t) 0);
    std::fill (takenByNegative.begin(), takenByNegative.end(), 0);
    std::fill (takenByPositive.begin(), takenByPositive.end(), 0);
}

template <int span>
void LevelHistory::Counts<span>::add (int place, const Share& change) noexcept
{
    const auto r = (size_t) place / (size_t) span;

    if (r >= runs)
        return;

    positive[r] = (std::int16_t) (positive[r] + change.positive);
    negative[r] = (std::int16_t) (negative[r] + change.negative);
    const bool noPositive = positive[r] == 0;
    const bool noNegative = negative[r] == 0;

    auto* runSteps = steps.data() + r * (size_t) numGrids;
    auto* runRefused = refused.data() + r * (size_t) numGrids;
    std::array<std::int32_t, numGrids> newSteps;
    std::array<std::int16_t, numGrids> newRefused;

    for (size_t g = 0; g < (size_t) numGrids; ++g)
    {
        newSteps[g] = runSteps[g] + change.steps[g];
        newRefused[g] = (std::int16_t) (runRefused[g] + change.refused[g]);
    }

    std::copy (newSteps.begin(), newSteps.end(), runSteps);
    std::copy (newRefused.begin(), newRefused.end(), runRefused);

    auto* byNegative = takenByNegative.data() + r * (size_t) numGrids;
    auto* byPositive = takenByPositive.data() + r * (size_t) numGrids;

    for (size_t g = 0; g < (size_t) numGrids; ++g)
    {
        byNegative[g] = newRefused[g] == 0 && noPositive ? newSteps[g] : -refusedSteps;
        byPositive[g] = newRefused[g] == 0 && noNegative ? newSteps[g] : refusedSteps;
    }
}

template <int span>
const std::int32_t* LevelHistory::Counts<span>::stepsTaken (size_t g, bool negativeSum) const noexcept
{
    return (negativeSum ? takenByNegative : takenByPositive).data() + g;
}

//==================================================================================================
void LevelHistory::reset (int length)
{
    historyLength = std::max (0, length);
    values.assign ((size_t) ((historyLength + groupSize - 1) / groupSize * groupSize), 0.0f);
    groups.reset ((int) values.size());
    octets.reset ((int) values.size());
    oldest = 0;
}

void LevelHistory::clear() noexcept
{
    std::fill (values.begin(), values.end(), 0.0f);
    groups.clear();
    octets.clear();
}

float LevelHistory::pushAndAverage (float value) noexcept
{
    if (isEmpty())
        return 0.0f;

    const auto change = changeOf (shareOf (values[(size_t) oldest]), shareOf (value));
    groups.add (oldest, change);
    octets.add (oldest, change);

    values[(size_t) oldest] = value;
    oldest = oldest + 1 == size() ? 0 : oldest + 1;

    auto sum = addPlaces (0.0f, oldest, (int) values.size());
    sum = addPlaces (sum, 0, oldest);
    return sum / (float) size();
}

// The running sum with places from ... to - 1 added in order.
float LevelHistory::addPlaces (float sum, int from, int to) const noexcept
{
    auto i = std::min (to, (from + groupSize - 1) / groupSize * groupSize);
    sum = addSerially (sum, values.data() + from, i - from);

    while (i + groupSize <= to)
    {
        int e = 0;

        if (! orderedFloatSum::detail::gridExponent (sum, e) || e < lowestGrid || e >= lowestGrid + numGrids)
        {
            sum = orderedFloatSum::add (sum, values.data() + i, groupSize);
            i += groupSize;
            continue;
        }

        const auto g = (size_t) (e - lowestGrid);
        auto steps = stepsOf (sum);
        const bool negativeSum = steps < 0;
        const auto* groupSteps = groups.stepsTaken (g, negativeSum);
        const auto* octetSteps = octets.stepsTaken (g, negativeSum);

        // Whole groups from place i on, by group index. Where an octet does not qualify, one of its
        // groups does not either.
        constexpr size_t groupsPerOctet = octetSize / groupSize;
        const auto lastGroup = (size_t) to / groupSize;
        auto group = (size_t) i / groupSize;

        auto takeGroups = [&] (size_t end)
        {
            for (auto* run = groupSteps + group * numGrids; group < end; ++group, run += numGrids)
            {
                const auto next = steps + *run;

                if (! staysOnGrid (next))
                    return false;

                steps = next;
            }

            return true;
        };

        if (takeGroups (std::min (lastGroup, (group + groupsPerOctet - 1) / groupsPerOctet * groupsPerOctet)))
        {
            for (auto* run = octetSteps + group / groupsPerOctet * numGrids; group + groupsPerOctet <= lastGroup;
                 group += groupsPerOctet, run += numGrids)
            {
                const auto next = steps + *run;

                if (! staysOnGrid (next))
                    break;

                steps = next;
            }

            takeGroups (lastGroup);
        }

        i = (int) group * groupSize;

        sum = sumOf (steps, e);

        if (i + groupSize <= to)
        {
            sum = addSerially (sum, values.data() + i, groupSize);
            i += groupSize;
        }
    }

    return addSerially (sum, values.data() + i, to - i);
}

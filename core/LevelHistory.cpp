#include "core/LevelHistory.h"

#include "core/OrderedFloatSum.h"

#include <algorithm>
#include <cmath>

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

// What `value` contributes on every grid. A value outside a grid's range counts no steps there, as
// the whole number may not exist.
LevelHistory::Share shareOf (float value) noexcept
{
    LevelHistory::Share share {};
    const auto magnitude = std::abs (value);

    for (size_t g = 0; g < (size_t) LevelHistory::numGrids; ++g)
    {
        // Values below half the binade keep centre + value inside it; not finite fails here too.
        if (! (magnitude < grids.largest[g]))
        {
            share.refused[g] = 1;
            continue;
        }

        // The grid multiple nearest to the value, exactly (both sums lie in the centre's binade).
        const auto nearest = (value + grids.centre[g]) - grids.centre[g];
        share.refused[g] = std::abs (value - nearest) == grids.halfSpacing[g] ? 1 : 0;
        share.steps[g] = (std::int32_t) (nearest * grids.inverse[g]);
    }

    share.positive = value > 0.0f ? 1 : 0;
    share.negative = value < 0.0f ? 1 : 0;
    return share;
}

float addSerially (float sum, const float* values, int n) noexcept
{
    for (int i = 0; i < n; ++i)
        sum += values[i];

    return sum;
}
} // namespace

//==================================================================================================
template <int span>
void LevelHistory::Counts<span>::reset (int numPlaces)
{
    runs = (size_t) (numPlaces / span);
    steps.assign (runs * (size_t) numGrids, 0);
    refused.assign (runs * (size_t) numGrids, 0);
    positive.assign (runs, 0);
    negative.assign (runs, 0);
}

template <int span>
void LevelHistory::Counts<span>::clear() noexcept
{
    std::fill (steps.begin(), steps.end(), 0);
    std::fill (refused.begin(), refused.end(), (std::int16_t) 0);
    std::fill (positive.begin(), positive.end(), (std::int16_t) 0);
    std::fill (negative.begin(), negative.end(), (std::int16_t) 0);
}

template <int span>
void LevelHistory::Counts<span>::add (int place, const Share& share, int sign) noexcept
{
    const auto r = (size_t) place / (size_t) span;

    if (r >= runs)
        return;

    for (size_t g = 0; g < (size_t) numGrids; ++g)
    {
        steps[g * runs + r] += sign * share.steps[g];
        refused[g * runs + r] = (std::int16_t) (refused[g * runs + r] + sign * share.refused[g]);
    }

    positive[r] = (std::int16_t) (positive[r] + sign * share.positive);
    negative[r] = (std::int16_t) (negative[r] + sign * share.negative);
}

template <int span>
bool LevelHistory::Counts<span>::take (int place, size_t g, bool negativeSum, std::int32_t& total) const noexcept
{
    const auto r = (size_t) place / (size_t) span;
    const auto next = total + steps[g * runs + r];

    // From 2^24 steps on, the additions round on the next binade's coarser grid.
    if (refused[g * runs + r] != 0 || (negativeSum ? positive[r] : negative[r]) != 0 || next <= -(1 << 24) || next >= (1 << 24))
        return false;

    total = next;
    return true;
}

//==================================================================================================
void LevelHistory::reset (int length)
{
    values.assign ((size_t) std::max (0, length), 0.0f);
    groups.reset (size());
    octets.reset (size());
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
    if (values.empty())
        return 0.0f;

    const auto leaving = shareOf (values[(size_t) oldest]);
    const auto arriving = shareOf (value);

    groups.add (oldest, leaving, -1);
    groups.add (oldest, arriving, 1);
    octets.add (oldest, leaving, -1);
    octets.add (oldest, arriving, 1);

    values[(size_t) oldest] = value;
    oldest = oldest + 1 == size() ? 0 : oldest + 1;

    auto sum = addPlaces (0.0f, oldest, size());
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
        const orderedFloatSum::detail::Grid grid (e);
        auto steps = (std::int32_t) (sum * grid.inverse);
        const bool negativeSum = steps < 0;

        while (i + groupSize <= to)
        {
            if (i % octetSize == 0 && i + octetSize <= to && octets.take (i, g, negativeSum, steps))
                i += octetSize;
            else if (groups.take (i, g, negativeSum, steps))
                i += groupSize;
            else
                break;
        }

        sum = (float) steps * grid.spacing;

        if (i + groupSize <= to)
        {
            sum = addSerially (sum, values.data() + i, groupSize);
            i += groupSize;
        }
    }

    return addSerially (sum, values.data() + i, to - i);
}

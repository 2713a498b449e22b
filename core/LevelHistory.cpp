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
} // namespace

void LevelHistory::reset (int length)
{
    values.assign ((size_t) std::max (0, length), 0.0f);
    groups.assign (values.size() / groupSize, Group {});
    oldest = 0;
}

void LevelHistory::clear() noexcept
{
    std::fill (values.begin(), values.end(), 0.0f);
    std::fill (groups.begin(), groups.end(), Group {});
}

// Adds (sign 1) or takes back (sign -1) what `value` contributes to its group on every grid. A value
// outside a grid's range counts no steps there, as the whole number may not exist.
void LevelHistory::count (Group& group, float value, int sign) noexcept
{
    const auto magnitude = std::abs (value);

    for (size_t g = 0; g < (size_t) numGrids; ++g)
    {
        // Values below half the binade keep centre + value inside it; not finite fails here too.
        if (! (magnitude < grids.largest[g]))
        {
            group.refused[g] = (std::int16_t) (group.refused[g] + sign);
            continue;
        }

        // The grid multiple nearest to the value, exactly (both sums lie in the centre's binade).
        const auto nearest = (value + grids.centre[g]) - grids.centre[g];

        if (std::abs (value - nearest) == grids.halfSpacing[g])
            group.refused[g] = (std::int16_t) (group.refused[g] + sign);

        group.steps[g] += sign * (std::int32_t) (nearest * grids.inverse[g]);
    }

    if (value > 0.0f)
        group.positive = (std::int16_t) (group.positive + sign);
    else if (value < 0.0f)
        group.negative = (std::int16_t) (group.negative + sign);
}

float LevelHistory::pushAndAverage (float value) noexcept
{
    if (values.empty())
        return 0.0f;

    const auto n = size();
    const auto group = (size_t) (oldest / groupSize);

    if (group < groups.size())
    {
        count (groups[group], values[(size_t) oldest], -1);
        count (groups[group], value, 1);
    }

    values[(size_t) oldest] = value;
    oldest = (oldest + 1) % n;

    auto sum = addPlaces (0.0f, oldest, n);
    sum = addPlaces (sum, 0, oldest);
    return sum / (float) n;
}

// The running sum with places from ... to - 1 added in order.
float LevelHistory::addPlaces (float sum, int from, int to) const noexcept
{
    auto i = from;

    for (const auto groupStart = std::min (to, (from + groupSize - 1) / groupSize * groupSize); i < groupStart; ++i)
        sum += values[(size_t) i];

    while (i + groupSize <= to)
    {
        int e = 0;

        if (orderedFloatSum::detail::gridExponent (sum, e) && e >= lowestGrid && e < lowestGrid + numGrids)
        {
            const auto g = (size_t) (e - lowestGrid);
            const orderedFloatSum::detail::Grid grid (e);
            auto steps = (std::int32_t) (sum * grid.inverse);
            const bool negativeSum = steps < 0;

            // From 2^24 steps on, the additions round on the next binade's coarser grid.
            for (; i + groupSize <= to; i += groupSize)
            {
                const auto& counts = groups[(size_t) (i / groupSize)];
                const auto next = steps + counts.steps[g];

                if (counts.refused[g] != 0 || (negativeSum ? counts.positive : counts.negative) != 0
                    || next <= -(1 << 24) || next >= (1 << 24))
                    break;

                steps = next;
            }

            sum = (float) steps * grid.spacing;

            if (i + groupSize > to)
                break;
        }

        sum = orderedFloatSum::add (sum, values.data() + i, groupSize);
        i += groupSize;
    }

    for (; i < to; ++i)
        sum += values[(size_t) i];

    return sum;
}

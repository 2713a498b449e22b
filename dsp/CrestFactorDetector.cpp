/*
 * Two followers track the level, one jumping up to peaks and one averaging, and their ratio sets
 * an attack and a release time for each sample. Both carry over from block to block until prepare
 * clears them.
 */
#include "dsp/CrestFactorDetector.h"

#include "dsp/DynamicsMath.h"

#include <cmath>

void CrestFactorDetector::prepare (double rate) noexcept
{
    sampleRate = dynamics::usableSampleRate (rate, sampleRate);
    // At 44100 Hz the constant spans 0.2 * 44100 = 8820 samples, after which a follower retains
    // about 37 % of its old value.
    smoothing = std::exp (-1.0 / (0.2 * sampleRate));
    lastAttack = lastRelease = averageAttack = averageRelease = 0.0;
    peakSquare = meanSquare = crestSquare = 0.0;
}

void CrestFactorDetector::process (const double* samples, int count) noexcept
{
    if (samples == nullptr || count <= 0)
        return;

    // Followers at rest start from the block's first sample rather than rising from 0.
    const auto first = std::isfinite (samples[0]) ? samples[0] : 0.0;

    if (peakSquare == 0.0)
        peakSquare = first;

    if (meanSquare == 0.0)
        meanSquare = first;

    const auto complement = 1.0 - smoothing;
    auto attackSum = 0.0;
    auto releaseSum = 0.0;

    for (int i = 0; i < count; ++i)
    {
        const auto square = dynamics::followerLevel<double> (samples[i], true);
        // The max lets the peak follower rise at once, while its fall takes the same smoothing as
        // the mean.
        peakSquare = std::max (smoothing * peakSquare + complement * square, square);
        meanSquare = smoothing * meanSquare + complement * square;

        // A ratio that is not a number (silence in both followers) counts as 0.
        const auto ratio = peakSquare / meanSquare;
        crestSquare = ratio > 0.0 ? ratio : 0.0;

        if (crestSquare > 0.0)
        {
            lastAttack = 2.0 * maxAttack / crestSquare;
            // A ratio of 2 gives an attack of 2 * 0.001 / 2 = 0.001 s and a release of 2 * 1 / 2 -
            // 0.001 = 0.999 s.
            lastRelease = 2.0 * maxRelease / crestSquare - lastAttack;
            attackSum += lastAttack;
            releaseSum += lastRelease;
        }
    }

    // Samples with a ratio of 0 add nothing to the sums but still count in the divisor, so silence
    // pulls both averages towards 0.
    averageAttack = attackSum / count;
    averageRelease = releaseSum / count;
}

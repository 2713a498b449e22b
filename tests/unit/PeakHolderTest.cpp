#include "dsp/PeakHolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <thread>
#include <vector>

namespace
{
void prepareHolder (PeakHolder& holder, double rate, int blockSize, float holdMs, float releaseMs)
{
    holder.setReleaseTime (releaseMs);
    holder.setHoldTime (holdMs);
    holder.prepare ({ rate, (juce::uint32) blockSize, 1 });
}

double valueAfter (PeakHolder& holder, const std::vector<double>& pushes)
{
    for (const auto x : pushes)
        holder.pushValue (x);

    return holder.getValue();
}
} // namespace

TEST (PeakHolder, HoldsThenFallsLinearlyInAudioTime)
{
    struct Case
    {
        double rate;
        int blockSize;
        float holdMs, releaseMs;
        double peak;
    };

    const Case cases[] = {
        { 48000.0, 480, 50.0f, 100.0f, -6.0 },
        { 44100.0, 512, 10.0f, 600.0f, 4.0 },   // the band's display at a common block size
        { 96000.0, 64, 0.0f, 20.0f, -3.0 },
        { 22050.0, 100, 20.0f, 0.0f, 5.0 },     // no release time: straight back to rest
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.rate);
        PeakHolder holder;
        prepareHolder (holder, c.rate, c.blockSize, c.holdMs, c.releaseMs);
        holder.pushValue (c.peak);

        // The first push at which a whole hold time has passed starts the release; every later push
        // moves one block further along the release line.
        const double blockMs = 1000.0 * c.blockSize / c.rate;
        const double releaseStartMs = std::max (1.0, std::ceil (c.holdMs / blockMs - 1.0e-9)) * blockMs;
        const double slopePerMs = c.releaseMs > 0.0f ? c.peak / c.releaseMs : 0.0;
        const int pushes = (int) ((releaseStartMs + c.releaseMs) / blockMs) + 3;

        for (int k = 1; k <= pushes; ++k)
        {
            holder.pushValue (0.0);
            const double t = k * blockMs;
            SCOPED_TRACE (t);

            if (t < c.holdMs)
                ASSERT_EQ (holder.getValue(), c.peak);
            else if (t >= releaseStartMs + c.releaseMs)
                ASSERT_NEAR (holder.getValue(), 0.0, 1.0e-12);
            else
                ASSERT_NEAR (holder.getValue(), c.peak - slopePerMs * (t - releaseStartMs), 1.0e-9);
        }
    }
}

TEST (PeakHolder, KeepsTheLargestValueOnItsSideOfZero)
{
    struct Case
    {
        const char* name;
        std::vector<double> pushes;
        double held;
    };

    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    constexpr double inf = std::numeric_limits<double>::infinity();

    const Case cases[] = {
        { "most negative", { -3.0, -1.0, -5.0 }, -5.0 },
        { "most positive", { 2.0, 1.0 }, 2.0 },
        { "a positive value replaces a negative one", { -5.0, 2.0 }, 2.0 },
        { "a negative value replaces a positive one", { 2.0, -0.5 }, -0.5 },
        { "zero is no peak", { -1.0, 0.0, 0.0 }, -1.0 },
        { "values that are not finite are ignored", { 2.0, nan, inf, -inf }, 2.0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        PeakHolder holder;
        prepareHolder (holder, 48000.0, 480, 1000.0f, 1000.0f);
        EXPECT_EQ (valueAfter (holder, c.pushes), c.held);
    }
}

TEST (PeakHolder, NewPeakDuringTheReleaseRestartsTheHold)
{
    // 10 ms blocks, 20 ms hold, 100 ms release: a peak of -10 falls by 1 per block once released.
    PeakHolder holder;
    prepareHolder (holder, 48000.0, 480, 20.0f, 100.0f);
    EXPECT_EQ (valueAfter (holder, { -10.0, 0.0, 0.0, 0.0, 0.0 }), -8.0);

    // Smaller values on the same side do not stop the fall.
    EXPECT_EQ (valueAfter (holder, { -5.0 }), -7.0);

    // A larger one is held for the whole hold time again, then falls at the same rate.
    EXPECT_EQ (valueAfter (holder, { -9.0, 0.0 }), -9.0);
    EXPECT_NEAR (valueAfter (holder, { 0.0, 0.0 }), -8.1, 1.0e-9);
}

TEST (PeakHolder, ResetFromAnotherThreadReturnsToRestAtOnce)
{
    PeakHolder holder;
    prepareHolder (holder, 48000.0, 480, 1000.0f, 1000.0f);
    holder.pushValue (-6.0);

    std::thread messageThread ([&holder] { holder.reset(); });
    messageThread.join();

    EXPECT_EQ (holder.getValue(), 0.0);

    // The audio side starts again from rest, so a smaller value is a new peak.
    EXPECT_EQ (valueAfter (holder, { -1.0 }), -1.0);
}

TEST (PeakHolder, UnusablePreparationStillHoldsAndReleases)
{
    PeakHolder holder;
    holder.setReleaseTime (1.0f);
    holder.setHoldTime (0.0f);
    holder.prepare ({ 0.0, 0, 1 }); // keeps 44100 Hz and counts each push as one sample

    holder.pushValue (3.0);
    EXPECT_EQ (holder.getValue(), 3.0);

    // 44 samples of release, one per push, after the push that starts it.
    EXPECT_NEAR (valueAfter (holder, std::vector<double> (23, 0.0)), 1.5, 1.0e-9);
    EXPECT_EQ (valueAfter (holder, std::vector<double> (30, 0.0)), 0.0);
}

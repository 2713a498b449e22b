#include "core/MeanChannelRms.h"
#include "support/SameBits.h"

#include <gtest/gtest.h>

#include <limits>
#include <random>

namespace
{
// The mean as the limiter stage has always read it: each channel's getRMSLevel in turn.
double meanOfRmsLevels (const juce::AudioBuffer<double>& buffer)
{
    if (buffer.getNumChannels() == 0 || buffer.getNumSamples() == 0 || buffer.hasBeenCleared())
        return 0.0;

    double sum = 0.0;

    for (int c = 0; c < buffer.getNumChannels(); ++c)
        sum += buffer.getRMSLevel (c, 0, buffer.getNumSamples());

    return sum / buffer.getNumChannels();
}
} // namespace

// Random blocks of 1 to 64 samples on 1 to 4 channels: quiet, loud, huge (the squares overflow),
// subnormal and non-finite samples, silence and cleared buffers. The mean, and the first two
// channels' levels taken together, must be the bits of the channels' getRMSLevel.
TEST (MeanChannelRms, GivesTheBitsOfTheChannelsRmsLevels)
{
    std::mt19937 random (74);
    std::uniform_int_distribution<int> pick (0, 99);
    std::uniform_real_distribution<double> signal (-1.0, 1.0);
    const double specials[] = { 0.0, -0.0, 1.0e200, -3.0e-310, std::numeric_limits<double>::infinity(),
                                -std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN() };

    for (int round = 0; round < 20000; ++round)
    {
        const auto channels = pick (random) < 70 ? 2 : 1 + pick (random) % 4;
        const auto n = 1 + pick (random) % 64;
        const auto scale = std::pow (10.0, -(double) (pick (random) % 8));
        juce::AudioBuffer<double> buffer (channels, n);

        for (int c = 0; c < channels; ++c)
            for (int i = 0; i < n; ++i)
                buffer.setSample (c, i, pick (random) < 3 ? specials[(size_t) pick (random) % std::size (specials)]
                                                          : scale * signal (random));

        if (pick (random) < 5)
            buffer.clear();

        ASSERT_TRUE (sameBits (meanChannelRms (buffer), meanOfRmsLevels (buffer)))
            << "round " << round << ": " << meanChannelRms (buffer) << " != " << meanOfRmsLevels (buffer);

        if (channels >= 2)
        {
            const auto levels = stereoRmsLevels (buffer);

            for (int c = 0; c < 2; ++c)
                ASSERT_TRUE (sameBits (levels[(size_t) c], buffer.getRMSLevel (c, 0, n)))
                    << "round " << round << ", channel " << c << ": " << levels[(size_t) c] << " != " << buffer.getRMSLevel (c, 0, n);
        }
    }

    EXPECT_EQ (meanChannelRms (juce::AudioBuffer<double> (2, 0)), 0.0);
    EXPECT_EQ (stereoRmsLevels (juce::AudioBuffer<double> (2, 0))[1], 0.0);
    EXPECT_EQ (meanChannelRms (juce::AudioBuffer<double> (0, 8)), 0.0);
}

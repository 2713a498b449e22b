#include "core/MeanChannelRms.h"
#include "support/SameBits.h"

#include <gtest/gtest.h>

#include <limits>
#include <random>

// Random stereo blocks of 1 to 64 samples, the channels at unrelated levels: quiet, loud, huge (the
// squares overflow), subnormal and non-finite samples, silence and cleared buffers. Each level must
// be the bits of the buffer's getRMSLevel of its own channel.
TEST (StereoRmsLevels, GivesTheBitsOfEachChannelsRmsLevel)
{
    std::mt19937 random (1802);
    std::uniform_int_distribution<int> pick (0, 99);
    std::uniform_real_distribution<double> signal (-1.0, 1.0);
    const double specials[] = { 0.0, -0.0, 1.0e200, -3.0e-310, std::numeric_limits<double>::infinity(),
                                -std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN() };

    for (int round = 0; round < 20000; ++round)
    {
        const auto n = 1 + pick (random) % 64;
        juce::AudioBuffer<double> buffer (2, n);

        for (int c = 0; c < 2; ++c)
        {
            const auto scale = std::pow (10.0, -(double) (pick (random) % 8));

            for (int i = 0; i < n; ++i)
                buffer.setSample (c, i, pick (random) < 3 ? specials[(size_t) pick (random) % std::size (specials)]
                                                          : scale * signal (random));
        }

        if (pick (random) < 5)
            buffer.clear();

        const auto levels = stereoRmsLevels (buffer);

        for (int c = 0; c < 2; ++c)
            ASSERT_TRUE (sameBits (levels[(size_t) c], buffer.getRMSLevel (c, 0, n)))
                << "round " << round << ", channel " << c << ": " << levels[(size_t) c] << " != " << buffer.getRMSLevel (c, 0, n);
    }

    const auto empty = stereoRmsLevels (juce::AudioBuffer<double> (2, 0));
    EXPECT_EQ (empty[0], 0.0);
    EXPECT_EQ (empty[1], 0.0);
}

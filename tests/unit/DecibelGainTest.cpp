#include "dsp/DecibelGain.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>

// Levels given again, new levels, levels that return, both zeros, the floor and its neighbours,
// huge and non-finite levels: every gain must have the bits of the framework's conversion.
TEST (DecibelGain, GivesTheConversionsBitsForEveryLevelSeenAgainOrNot)
{
    constexpr auto inf = std::numeric_limits<float>::infinity();
    const float special[] = { 0.0f, -0.0f, -100.0f, std::nextafter (-100.0f, 0.0f), std::nextafter (-100.0f, -200.0f),
                              1.90735e-6f, -1.9f, 1.9f, 1.0e30f, -1.0e30f, inf, -inf,
                              std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::denorm_min() };
    const auto sameBits = [] (float a, float b) { return std::memcmp (&a, &b, sizeof a) == 0; };

    for (const auto level : special)
        EXPECT_TRUE (sameBits (DecibelGain() (level), juce::Decibels::decibelsToGain (level, -100.0f))) << "first level " << level;

    juce::Random random (55);
    DecibelGain gain;
    float level = 0.0f;

    for (int i = 0; i < 200000; ++i)
    {
        switch (random.nextInt (6))
        {
            case 0: level = special[random.nextInt ((int) std::size (special))]; break;
            case 1: level = (random.nextFloat() - 0.5f) * 240.0f; break;
            case 2: level = std::nextafter (level, random.nextBool() ? inf : -inf); break;
            default: break; // the same level again, as most blocks give it
        }

        ASSERT_TRUE (sameBits (gain (level), juce::Decibels::decibelsToGain (level, -100.0f))) << "level " << level << " at step " << i;
    }
}

#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <limits>

// Fills the buffer with random samples of one kind: 0, 6 and 7 plain noise in [-1, 1); 1 silence;
// 2 huge; 3 noise with a not-a-number or an infinity now and then; 4 below the normal range;
// 5 a cleared buffer.
inline void fillWithSignalKind (juce::Random& random, juce::AudioBuffer<double>& buffer, int kind)
{
    for (int c = 0; c < buffer.getNumChannels(); ++c)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
        {
            auto x = random.nextDouble() * 2.0 - 1.0;

            if (kind == 1)
                x = 0.0;
            else if (kind == 2)
                x *= 1.0e300;
            else if (kind == 3 && random.nextInt (16) == 0)
                x = random.nextBool() ? std::numeric_limits<double>::quiet_NaN() : -std::numeric_limits<double>::infinity();
            else if (kind == 4)
                x *= 1.0e-310;

            buffer.setSample (c, i, x);
        }

    if (kind == 5)
        buffer.clear();
}

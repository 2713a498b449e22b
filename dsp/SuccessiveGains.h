#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <cmath>

// What buffer.applyGain (first) followed by buffer.applyGain (second) leaves, with one pass over the
// samples where both gains multiply. A gain of 1 leaves the samples and a gain of 0 clears them to +0
// (not the product's signed zero or not-a-number), and a buffer marked cleared is left alone: those
// cases take the two calls themselves, as do gains that are not finite, which can make a
// not-a-number meet another, whose bits then hang on the order of the operands.
inline void applySuccessiveGains (juce::AudioBuffer<double>& buffer, double first, double second) noexcept
{
    if (buffer.hasBeenCleared() || first == 1.0 || first == 0.0 || second == 1.0 || second == 0.0
        || ! std::isfinite (first) || ! std::isfinite (second))
    {
        buffer.applyGain (first);
        buffer.applyGain (second);
        return;
    }

    for (int c = 0; c < buffer.getNumChannels(); ++c)
    {
        auto* x = buffer.getWritePointer (c);

        for (int i = 0; i < buffer.getNumSamples(); ++i)
            x[i] = x[i] * first * second;
    }
}

#pragma once

#include "dsp/RampedGain.h"

#include <cmath>

// What buffer.applyGain with each gain in turn leaves, with one pass over the samples where more
// than one gain multiplies. A gain of 1 leaves the samples, so it drops out; a gain of 0 clears them
// to +0 (not the product's signed zero or not-a-number), and a buffer marked cleared is left alone:
// those cases take the calls themselves, as do gains that are not finite, which can make a
// not-a-number meet another, whose bits then hang on the order of the operands.
inline void applySuccessiveGains (juce::AudioBuffer<double>& buffer, double first, double second,
                                  double third = 1.0) noexcept
{
    double factors[3];
    int count = 0;
    bool inTurn = buffer.hasBeenCleared();

    for (const auto gain : { first, second, third })
    {
        if (gain == 0.0 || ! std::isfinite (gain))
            inTurn = true;

        if (gain != 1.0)
            factors[count++] = gain;
    }

    if (inTurn || count < 2)
    {
        for (int g = 0; g < count; ++g)
            buffer.applyGain (factors[g]);

        return;
    }

    for (int c = 0; c < buffer.getNumChannels(); ++c)
    {
        auto* x = buffer.getWritePointer (c);

        if (count == 2)
            for (int i = 0; i < buffer.getNumSamples(); ++i)
                x[i] = x[i] * factors[0] * factors[1];
        else
            for (int i = 0; i < buffer.getNumSamples(); ++i)
                x[i] = x[i] * factors[0] * factors[1] * factors[2];
    }
}

// The same with two blocks of ramped gains around a fixed one: one pass while both hold steady, each
// in turn while either ramps.
inline void applySuccessiveGains (juce::AudioBuffer<double>& buffer, RampedGain::Block first, double second,
                                  RampedGain::Block third) noexcept
{
    if (first.steady && third.steady)
    {
        applySuccessiveGains (buffer, first.start, second, third.start);
        return;
    }

    RampedGain::apply (buffer, first);
    buffer.applyGain (second);
    RampedGain::apply (buffer, third);
}

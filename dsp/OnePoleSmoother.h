#pragma once

#include "dsp/DynamicsMath.h"

#include <juce_dsp/juce_dsp.h>

// state = previous * feedback + x * inputGain, where the very first step takes x itself as the
// previous state, so a smoother with feedback starts at its input instead of gliding up from 0.
class OnePoleSmoother
{
public:
    // Takes the rate, passes its input through (input gain 1, feedback 0) and starts afresh.
    void prepare (const juce::dsp::ProcessSpec& spec) noexcept
    {
        sampleRate = dynamics::usableSampleRate (spec.sampleRate, sampleRate);
        inputGain = 1.0;
        feedback = 0.0;
        state = 0.0;
        firstSample = true;
    }

    double process (double x) noexcept
    {
        const auto previous = firstSample ? x : state;
        firstSample = false;
        state = previous * feedback + x * inputGain;
        return state;
    }

    double inputGain = 1.0;
    double feedback = 0.0;
    double state = 0.0;
    double sampleRate = 44100.0;
    bool firstSample = true;
};

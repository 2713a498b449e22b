#pragma once

#include "dsp/DualBiquadFilter.h"

#include <juce_dsp/juce_dsp.h>

// The key signal's high-pass: a second-order biquad (Q 0.5) or a state-variable filter, both tuned
// to one corner frequency.
class KeyHighPass
{
public:
    void setCutoff (float hz);

    // The state-variable filter cleared and made a high-pass at the corner.
    void reset (float hz);

    void prepareBiquad (const juce::dsp::ProcessSpec& spec);

    // The state-variable filter for a whole-number rate and the ProcessSpec's channels, at the corner.
    void prepareStateVariable (const juce::dsp::ProcessSpec& spec, int rateHz, float hz);

    void process (juce::AudioBuffer<double>& key, bool useStateVariable) noexcept;

    DualBiquadFilter biquad { DualBiquadFilter::highPass };
    juce::dsp::StateVariableTPTFilter<double> stateVariable;

private:
    void setStateVariableCutoff (float hz);

    double stateVariableRate = 44100.0;
};

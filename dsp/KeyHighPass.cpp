#include "dsp/KeyHighPass.h"

#include <cmath>

void KeyHighPass::setCutoff (float hz)
{
    setStateVariableCutoff (hz);
    biquad.setFrequency (hz, -1.0f);
    biquad.setQ (0.5f, 0.5f);
    biquad.setGain (1.0f, 1.0f);
}

void KeyHighPass::setStateVariableCutoff (float hz)
{
    // The filter's prewarping reaches infinity at half the rate; its corner stays where every
    // other filter's is limited, and a corner that is not a number keeps the present one.
    if (std::isfinite (hz))
        stateVariable.setCutoffFrequency (juce::jmin ((double) hz, 0.476 * stateVariableRate));
}

void KeyHighPass::reset (float hz)
{
    stateVariable.reset();
    stateVariable.setType (juce::dsp::StateVariableTPTFilterType::highpass);
    setStateVariableCutoff (hz);
}

void KeyHighPass::prepareBiquad (const juce::dsp::ProcessSpec& spec)
{
    biquad.prepare (spec);
}

void KeyHighPass::prepareStateVariable (const juce::dsp::ProcessSpec& spec, int rateHz, float hz)
{
    stateVariableRate = (double) rateHz;
    stateVariable.prepare ({ stateVariableRate, spec.maximumBlockSize, spec.numChannels });
    setStateVariableCutoff (hz);
}

void KeyHighPass::process (juce::AudioBuffer<double>& key, bool useStateVariable) noexcept
{
    if (! useStateVariable)
    {
        biquad.process (key);
        return;
    }

    juce::dsp::AudioBlock<double> block (key);
    stateVariable.process (juce::dsp::ProcessContextReplacing<double> (block));
}

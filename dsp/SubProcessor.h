#pragma once

#include <juce_dsp/juce_dsp.h>

// Dynamic-EQ band of the tape model. Until its processing is built it passes the block on untouched.
class SubProcessor
{
public:
    void setParameter (int, float) {}
    void prepare (const juce::dsp::ProcessSpec&) {}
    void process (juce::AudioBuffer<double>&, juce::AudioBuffer<double>& /*sideChain*/) {}
};

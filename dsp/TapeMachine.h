#pragma once

#include <juce_dsp/juce_dsp.h>

// Tape machine engine. Until its processing is built it passes the block on untouched.
class TapeMachine
{
public:
    void setParameter (int, float) {}
    void reset() {}
    void prepare (const juce::dsp::ProcessSpec&) {}
    void process (juce::AudioBuffer<double>&) {}
};

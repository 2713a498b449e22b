#pragma once

#include <juce_dsp/juce_dsp.h>

// Tape hiss. Until its noise shaping is built it adds nothing.
class HissGenerator
{
public:
    void prepare (const juce::dsp::ProcessSpec&) {}
    void setLevel (double) {}
    void setFactor (double) {}
    void process (juce::AudioBuffer<double>&) {}

    bool extraShelf = false;
};

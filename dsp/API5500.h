#pragma once

#include <juce_dsp/juce_dsp.h>

// State-variable band of the lo-fi stage. Until its filter is built it passes the block on untouched.
template <typename Sample>
class API5500
{
public:
    explicit API5500 (juce::String bandName) : name (std::move (bandName)) {}

    void prepare (const juce::dsp::ProcessSpec&) {}
    void setCutoff (double) {}
    void setGain (double) {}
    void process (juce::AudioBuffer<Sample>&) {}

    juce::String name;
    int mode = 0;
    double q = 0.707;
    bool enabled = false;
};

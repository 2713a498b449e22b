#pragma once

#include <juce_dsp/juce_dsp.h>

// Wow, flutter and flange modulation. Until its processing is built it passes the block on untouched.
class WowFlutterUnit
{
public:
    void setDepthPercent (float) {}
    void setRatePercent (float) {}
    void setBypassed (bool) {}
    void setMix (double) {}
    void enableFlange() {}
    void prepare (const juce::dsp::ProcessSpec&) {}
    void process (juce::AudioBuffer<double>&) {}
};

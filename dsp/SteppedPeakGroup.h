#pragma once

#include <juce_dsp/juce_dsp.h>

// Stepped peak group of the low-frequency cascade. Until its filters are built it passes the block on.
class SteppedPeakGroup
{
public:
    void prepare (const juce::dsp::ProcessSpec&) {}
    void update (float, float) {}
    void process (juce::AudioBuffer<double>&) {}
};

#pragma once

#include <juce_dsp/juce_dsp.h>

// Clips every sample to a threshold; positive samples within the knee around the threshold are
// bent into it along a quadratic curve that reaches the threshold at the knee's upper edge.
// Negative samples are only clamped. Audio thread and preparation only.
class MClipper
{
public:
    MClipper() = default;

    void prepare (const juce::dsp::ProcessSpec& newSpec);

    // In dB relative to full scale; -100 dB or lower silences.
    void setThreshold (double dB);

    // The knee's width in dB, centred on the threshold.
    void setKnee (double dB);

    void process (juce::AudioBuffer<double>& buffer) noexcept;

    double thresholdDb = 0.0;
    juce::dsp::ProcessSpec spec { 44100.0, 512, 2 };
    double kneeDb = 10.0;
    bool softKnee = true;
};

#pragma once

#include <juce_dsp/juce_dsp.h>

#include <limits>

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

private:
    // The linear threshold and knee edges, and the settings they were computed from (NaN, which
    // equals nothing, before the first block): owners give the same settings block after block.
    double limit = 1.0, lo = 1.0, hi = 1.0;
    double edgesThresholdDb = std::numeric_limits<double>::quiet_NaN();
    double edgesKneeDb = std::numeric_limits<double>::quiet_NaN();
};

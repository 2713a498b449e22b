#pragma once

#include <juce_dsp/juce_dsp.h>

#include <memory>

// Two-stage limiter. Until its compressor stages are built it passes the block on untouched.
class TwoStageLimiter
{
public:
    void prepare (const juce::dsp::ProcessSpec&) {}
    void reset() {}
    void update() {}
    void process (juce::AudioBuffer<double>&) {}

    double sampleRate = 44100.0;
    double thresholdDb = 0.0;
    double releaseMs = 100.0;
};

inline std::unique_ptr<TwoStageLimiter> makeTwoStageLimiter()
{
    return std::make_unique<TwoStageLimiter>();
}

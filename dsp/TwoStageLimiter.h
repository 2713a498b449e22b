#pragma once

#include "dsp/SoftKneeCompressor.h"

#include <juce_dsp/juce_dsp.h>

#include <memory>

// Two compressors in series, each running its plain law over the whole block: a gentle fixed stage
// (-1 dB, 4:1, 2 ms / 200 ms) that rounds off what exceeds -1 dB, then a hard stage (1000:1 with an
// instant attack) that holds the peaks at thresholdDb. Owners write thresholdDb and releaseMs and
// then call update.
class TwoStageLimiter
{
public:
    // Takes the ProcessSpec's rate, prepares both stages, applies the settings and clears the followers.
    void prepare (const juce::dsp::ProcessSpec& spec);

    // Clears both stages' followers; the settings stay.
    void reset() noexcept;

    // Gives both stages their settings.
    void update() noexcept;

    // Stage 1 over the whole block, then stage 2, in place.
    void process (juce::AudioBuffer<double>& buffer) noexcept;

    SoftKneeCompressor stage1;
    SoftKneeCompressor stage2;
    double sampleRate = 44100.0;
    double thresholdDb = 0.0;
    double releaseMs = 100.0;
};

// A limiter whose stages keep their defaults until the owner's first update.
std::unique_ptr<TwoStageLimiter> makeTwoStageLimiter();

#pragma once

#include <juce_dsp/juce_dsp.h>

// Which conversion a pass runs through: the two-times resampler, or the half-band oversampler
// with `stages` stages (2^stages times the rate; 0 stages converts nothing).
struct RatePath
{
    bool resampler = false;
    int stages = 0;
};

// Runs one stage of the tape machine engine at a raised sample rate: `raise` hands the caller the
// block at the raised rate, the caller processes it in place, and `lower` brings it back into the
// base-rate block. Each engine stage owns its own converter, because filter and hold states
// belong to one signal path. A stage without a converter runs at the host rate.
class StageRateConverter
{
public:
    virtual ~StageRateConverter() = default;

    // Builds the converters for the ProcessSpec's channel count (again whenever that count changes),
    // readies them for its maximum block size and clears their states. Not real-time.
    virtual void prepare (const juce::dsp::ProcessSpec& spec) = 0;

    // Clears every filter and hold state.
    virtual void reset() noexcept = 0;

    // The delay in base-rate samples that one pass through the path adds: what the oversampler
    // reports (truncated), 20 for the resampler.
    virtual int getLatencySamples (RatePath path) const noexcept = 0;

    // The block at the raised rate, valid until `lower`. The block has at most the prepared
    // channel count and maximum block size.
    virtual juce::dsp::AudioBlock<double> raise (const juce::AudioBuffer<double>& block, RatePath path) noexcept = 0;

    // Brings the raised block back into `block`, which has the size that was raised.
    virtual void lower (juce::AudioBuffer<double>& block, RatePath path) noexcept = 0;
};

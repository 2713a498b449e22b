#pragma once

#include "dsp/DecimatingFir.h"

#include <juce_dsp/juce_dsp.h>

#include <memory>
#include <vector>

// Runs a stage at an integer multiple of the sample rate without half-band oversamplers: process
// raises the rate by zero-order hold (in single precision), the caller processes the long block,
// and restore low-passes it with a windowed-sinc FIR and decimates it back to the base rate.
// With the ratio 2 and order 80 one pass delays the signal by about 20 base-rate samples.
//
// The hold states and filter histories carry across blocks. Nothing allocates after prepare.
class Resampler
{
public:
    Resampler();

    // Ratios below 1 (and NaN) are taken as 1, above 16 as 16, so the decimation factor is never 0
    // and the buffers stay in proportion to the block. Buffers and filters follow it at the next
    // prepare.
    void setRatio (float r);
    int getRatio() const noexcept { return (int) ratio; }

    // Rebuilds one hold state and one decimating filter per channel of the ProcessSpec and sizes
    // the buffers for its maximum block. Allocates.
    void prepare (const juce::dsp::ProcessSpec& s);

    // Returns every hold state and filter history to its start.
    void reset() noexcept;

    // `out` becomes the prepared channels of `in` at the raised rate: in's sample count x ratio
    // samples (at most the prepared maximum block's worth), each input sample repeated. Input
    // channels beyond the prepared ones are ignored; missing ones come out silent. `out` must have
    // been sized for the prepared channels and maximum block x ratio, so it is never reallocated.
    // Samples beyond single-precision range are limited to it.
    void process (const juce::AudioBuffer<double>& in, juce::AudioBuffer<double>& out) noexcept;

    // Low-passes and decimates `upsampled` into `target`: each channel both have, up to the
    // prepared count, for target's sample count (or as many as `upsampled` holds).
    void restore (juce::AudioBuffer<double>& target, const juce::AudioBuffer<double>& upsampled) noexcept;

private:
    float ratio = 2.0f;
    float inverseRatio = 0.5f;
    float cutoffFraction = 0.43f;
    int firOrder = 80;
    std::vector<juce::ZeroOrderHoldInterpolator> interpolators;
    juce::AudioBuffer<float> holdBuffer;
    // The single-precision copy of the input, sized in prepare rather than per block.
    juce::AudioBuffer<float> narrowInput;
    std::vector<DecimatingFir> filters;
    juce::dsp::ProcessSpec spec { 44100.0, 512, 1 };

    JUCE_DECLARE_NON_COPYABLE (Resampler)
};

// out = a new resampler with ratio 2, ready for mono blocks of up to 512 samples at 44.1 kHz.
void makeResampler (std::unique_ptr<Resampler>& out);

#pragma once

#include "dsp/K_518.h"
#include "dsp/StageRateConverter.h"

#include <juce_dsp/juce_dsp.h>

#include <memory>

// The tape machine engine's input or output stage: a drive gain and then one of two saturators,
// chosen by a mode (1 = sine fold, 2 = cubic, other = none), at the host rate or through an
// attached rate converter.
class SaturationStage
{
public:
    explicit SaturationStage (stk::DSPHost* host);

    // The sine fold takes the amount c, the cubic its partner amount, 0.1 x 6^(c - 0.5) - 0.0408248,
    // which is off at c = 0 too.
    void setAmount (float c);

    // The sine-fold and cubic curves on their saturators.
    void setCurves();

    // Cubic first, then sine fold.
    void setLowCut (float hz);

    // Replaces the converter; nullptr runs the stage at the host rate. Not while processing.
    void attachConverter (std::unique_ptr<StageRateConverter> newConverter);

    // The converter's preparation and reset.
    void prepare (const juce::dsp::ProcessSpec& spec);
    void reset() noexcept;

    // 0 while no converter is attached.
    int getLatencySamples (RatePath path) const noexcept;

    // Without conversion: the gain, then the saturator channel by channel. A half-band path:
    // the gain at the host rate, the saturator on the raised block sample by sample (all channels
    // of one sample before the next). The resampler path: the gain and the saturator channel by
    // channel on the raised block.
    void process (juce::AudioBuffer<double>& buffer, float gain, int mode, bool convert, RatePath path) noexcept;

    std::unique_ptr<K_518> sine, cubic;

private:
    K_518* saturatorFor (int mode) const noexcept;
    void applyChannelByChannel (juce::dsp::AudioBlock<double> block, float gain, int mode) noexcept;
    void applySampleBySample (juce::dsp::AudioBlock<double> block, int mode) noexcept;

    std::unique_ptr<StageRateConverter> converter;
};

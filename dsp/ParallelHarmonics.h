#pragma once

#include "dsp/K_518.h"

#include <juce_dsp/juce_dsp.h>

#include <memory>

// Adds to a signal the extra distortion that a drive causes: the signal through a cubic and then
// a sine-fold saturator at driven amounts, minus the same at reference amounts, times `gain`.
// While both pairs hold equal amounts nothing is added.
class ParallelHarmonics
{
public:
    explicit ParallelHarmonics (stk::DSPHost* host);

    // Curves (cubic, sine fold) and buffers for the ProcessSpec.
    void prepare (const juce::dsp::ProcessSpec& spec);

    // Cubic reference, cubic driven, sine reference, sine driven.
    void setLowCut (float hz);

    // The references take the given amounts, the driven pair those plus 0.22 x drive.
    void setDrive (float cubicAmount, float sineAmount, float drive);

    void process (juce::AudioBuffer<double>& buffer) noexcept;

    std::unique_ptr<K_518> cubicReference, cubicDriven, sineReference, sineDriven;
    float gain = 1.0f;

private:
    static void saturate (juce::AudioBuffer<double>& buffer, K_518& first, K_518& second) noexcept;
    // A stereo block with every saturator settled: both paths into driven and reference straight
    // from the block. False, with nothing saturated, otherwise.
    bool saturateStereoInLanes (const juce::AudioBuffer<double>& buffer) noexcept;
    // Adds (driven - reference) x gain to the block.
    void mixDifference (juce::AudioBuffer<double>& buffer) const noexcept;

    juce::AudioBuffer<double> driven, reference;
};

#pragma once

#include "dsp/DryWetBlend.h"

#include <juce_dsp/juce_dsp.h>

#include <memory>

// Blends a processed block with its unprocessed input as the framework's dry/wet mixer does.
// Before each `mix` the owner copies the processed (wet) block into `storedBuffer`, with the
// channel count and length of the dry block (resizing it without reallocating); an owner that keeps
// both blocks itself uses `mixInto` instead.
class DryWetStage
{
public:
    DryWetStage();

    // Sizes storedBuffer to the ProcessSpec's channels by its maximum block size (cleared), then
    // prepares the blend. The volume ramps restart here.
    void prepare (const juce::dsp::ProcessSpec& spec);

    // The framework's numbering: 0 linear, 1 balanced, 2 sin3dB, 3 sin4p5dB, 4 sin6dB,
    // 5 squareRoot3dB, 6 squareRoot4p5dB. Other values are ignored.
    void setMixingRule (int rule);

    // The wet proportion becomes clamp (1 - x, 0, 1): 1 gives the dry block alone, 0 the
    // processed block alone.
    void setWetAmount (float x);

    // Mixes storedBuffer (wet) with dryBlock (dry); afterwards dryBlock holds the result.
    void mix (juce::AudioBuffer<double>& dryBlock);

    // Mixes dry into wet, which then holds the result: the channels both have, up to the prepared
    // channel count, over the samples both have; the rest of wet stays as it is.
    void mixInto (const juce::AudioBuffer<double>& dry, juce::AudioBuffer<double>& wet) noexcept;

    juce::AudioBuffer<double> storedBuffer { 2, 4096 };

private:
    DryWetBlend blend;
    int mixerChannels = 2; // channels the stage was prepared for
};

std::unique_ptr<DryWetStage> makeDryWetStage();

#pragma once

#include <juce_dsp/juce_dsp.h>

#include <memory>

// Blends a processed block with its unprocessed input through the framework's dry/wet mixer.
// Before each `mix` the owner copies the processed (wet) block into `storedBuffer`, with the
// channel count and length of the dry block (resizing it without reallocating).
class DryWetStage
{
public:
    DryWetStage();

    // Sizes storedBuffer to the ProcessSpec's channels by its maximum block size (cleared), then resets
    // and prepares the mixer. The mixer's volume ramps restart here.
    void prepare (const juce::dsp::ProcessSpec& spec);

    // The framework's numbering: 0 linear, 1 balanced, 2 sin3dB, 3 sin4p5dB, 4 sin6dB,
    // 5 squareRoot3dB, 6 squareRoot4p5dB. Other values are ignored.
    void setMixingRule (int rule);

    // The mixer's wet proportion becomes clamp (1 - x, 0, 1): 1 gives the dry block alone, 0 the
    // processed block alone.
    void setWetAmount (float x);

    // Mixes storedBuffer (wet) with dryBlock (dry); afterwards dryBlock holds the result.
    void mix (juce::AudioBuffer<double>& dryBlock);

    juce::AudioBuffer<double> storedBuffer { 2, 4096 };

private:
    juce::dsp::DryWetMixer<double> mixer;
    int mixerChannels = 0;  // channels and block length that the mixer was prepared for
    int mixerBlockSize = 0;
};

std::unique_ptr<DryWetStage> makeDryWetStage();

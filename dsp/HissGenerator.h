#pragma once

#include "dsp/stk/DSPHost.h"
#include "dsp/stk/Noise.h"

#include <juce_dsp/juce_dsp.h>

#include <array>
#include <memory>

// Tape hiss added to channels 0 and 1: white noise at a low fixed level, half-wave rectified,
// coloured per channel by a fixed chain of shelves and peaks, scaled by the tape's `factor` and
// mixed in at a level from -50 dB (`level` 0) to +15 dB (`level` 100). Both channels draw
// alternately from the process-wide random source, channel 0 first at every sample.
//
// Coefficients are made in the constructor (at 44100 Hz) and in prepare; process allocates
// nothing and only advances the noise and the filter states. Audio thread only.
class HissGenerator
{
public:
    HissGenerator();

    // Clears the filters and makes their coefficients for the new sample rate (an invalid rate keeps
    // the previous one).
    void prepare (const juce::dsp::ProcessSpec& newSpec);

    // Hiss amount 0 to 100; values above 100 count as 100, values that are not finite are ignored.
    void setLevel (double newLevel) noexcept;

    // Output factor of the shaped noise; values that are not finite are ignored.
    void setFactor (double newFactor) noexcept;

    // Adds hiss to channels 0 and 1 in place; further channels receive none.
    void process (juce::AudioBuffer<double>& buffer) noexcept;

    // Adds the gentle 2 kHz shelf of the brighter tape formula to the colouring chain.
    bool extraShelf = false;

private:
    static constexpr int numChannels = 2;
    static constexpr int numSlots = 5;

    void makeCoefficients();
    juce::dsp::IIR::Filter<double>& filter (int slot, int channel) noexcept;
    double shapeSample (int channel) noexcept;

    juce::dsp::ProcessSpec spec { 44100.0, 512, 2 };
    stk::DSPHost host; // the noise generators' host; outlives them by being declared first
    std::array<stk::Noise, numChannels> noise;
    // Index slot * 2 + channel; slot 0 is the low shelf, 1 the 22 kHz shelf, 2 and 3 the peaks,
    // 4 the extra shelf.
    std::array<std::unique_ptr<juce::dsp::IIR::Filter<double>>, numSlots * numChannels> shapingFilters;
    double level = 0.0;
    double factor = 0.0;
};

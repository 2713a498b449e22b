#pragma once

#include "dsp/DualBiquadFilter.h"

#include <juce_dsp/juce_dsp.h>

#include <array>

// One of the tape machine engine's four resonance groups: a shelf, a band-pass whose output can be
// added to the signal, and a pair of peaks, all tuned together from one amount and one frequency.
class ResonanceGroup
{
public:
    enum Mode
    {
        shelfMode = 0,
        bandMode = 1,
        peakPairMode = 2
    };

    // shelfType: DualBiquadFilter::lowShelf or highShelf.
    ResonanceGroup (int shelfType, float shelfQ);

    void prepare (const juce::dsp::ProcessSpec& spec);

    // For amount a and frequency f: shelf gain 1 + a; band-pass Q 0.4 and unity gain; first peak Q
    // from 0.84945 (a = 0) towards 2.002 (a = 1.2) with gain 1 - a / 2; second peak twice the first
    // peak's present Q with gain 1 + a / 6.
    void retune (float amount, float frequency);

    // Relative frequency, Q and gain offsets of every filter, both channels.
    void setDrift (double offset);

    // For every group g: the band-pass of bands[g] in place, scaled by amounts[g]. The groups'
    // band-passes run side by side through their buffers, as they are independent of each other.
    template <size_t numGroups>
    static void filterBands (std::array<ResonanceGroup, numGroups>& groups, std::array<juce::AudioBuffer<double>, numGroups>& bands,
                             const std::array<float, numGroups>& amounts) noexcept
    {
        std::array<DualBiquadFilter*, numGroups> filters;
        std::array<juce::AudioBuffer<double>*, numGroups> buffers;

        for (size_t g = 0; g < numGroups; ++g)
        {
            filters[g] = &groups[g].bandPass;
            buffers[g] = &bands[g];
        }

        DualBiquadFilter::processEach (filters.data(), buffers.data(), numGroups);

        for (size_t g = 0; g < numGroups; ++g)
            bands[g].applyGain ((double) amounts[g]);
    }

    // By mode: the peak pair, the band copy added, or the shelf; any other mode leaves the target.
    void process (juce::AudioBuffer<double>& target, const juce::AudioBuffer<double>& band, float mode) noexcept;

    DualBiquadFilter shelf;
    DualBiquadFilter bandPass { DualBiquadFilter::bandPass };
    DualBiquadFilter firstPeak { DualBiquadFilter::peak };
    DualBiquadFilter secondPeak { DualBiquadFilter::peak };

private:
    const float shelfQ;
};

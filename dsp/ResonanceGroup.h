#pragma once

#include "dsp/DualBiquadFilter.h"

#include <juce_dsp/juce_dsp.h>

#include <array>

// One of the tape machine engine's four resonance groups: a shelf, a band-pass whose output can be
// added to the signal, and a pair of peaks, all tuned together from one amount and one frequency.
// The groups' band-passes run together in ResonanceBandPasses; a group adds its band as it is given.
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

    // For amount a and frequency f: shelf gain 1 + a; first peak Q from 0.84945 (a = 0) towards
    // 2.002 (a = 1.2) with gain 1 - a / 2; second peak twice the first peak's present Q with gain
    // 1 + a / 6.
    void retune (float amount, float frequency);

    // Relative frequency, Q and gain offsets of every filter, both channels.
    void setDrift (double offset);

    // By mode: the peak pair, the band-pass output `band` added times `amount`, or the shelf; any
    // other mode leaves the target.
    void process (juce::AudioBuffer<double>& target, const juce::AudioBuffer<double>& band, float amount, float mode) noexcept;

    // What process is given, for one group of several processed together; a null target leaves the
    // group out.
    struct Work
    {
        juce::AudioBuffer<double>* target;
        const juce::AudioBuffer<double>* band;
        float amount, mode;
    };

    static constexpr size_t maxGroupsTogether = 4;

    // groups[k].process (*work[k].target, *work[k].band, work[k].amount, work[k].mode) for k = 0 ...
    // count - 1 (at most maxGroupsTogether) in order, to the bit, with two filters that follow each
    // other on one target taken in one pass, so that their recursions overlap (the shelves of two
    // groups on one target, say). Distinct targets are distinct buffers.
    static void processTogether (ResonanceGroup* groups, const Work* work, size_t count) noexcept;

    DualBiquadFilter shelf;
    DualBiquadFilter firstPeak { DualBiquadFilter::peak };
    DualBiquadFilter secondPeak { DualBiquadFilter::peak };

private:
    const float shelfQ;
};

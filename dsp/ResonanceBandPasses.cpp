/*
 * Band-passes a source for each group into that group's band, at a gliding frequency and Q that a
 * common drift scales together. tune and setDrift only set glide targets; process turns the
 * glides' present values into coefficients, filters the block with them and then moves the glides
 * on. The filter states live in the groups and carry across blocks, whichever of the two filter
 * routes runs. prepare stops the glides, clears the states and makes the next block compute its
 * coefficients anew.
 */
#include "dsp/ResonanceBandPasses.h"

#include "dsp/BiquadSection.h"

#include <cmath>
#include <limits>

namespace
{
constexpr float bandQ = 0.4f;
// The band-pass design divides by Q, so Q must stay above 0.
constexpr float minimumQ = 1.0e-3f;
constexpr float defaultFrequency = 5.0f; // what a frequency at or below 0 becomes
constexpr float initialFrequency = 100.0f;
constexpr float initialQ = 0.707f;

// Gives the band the source's shape and the source's channels beyond the two sections, which
// pass as they are. A cleared source holds zeros, so its samples are read as they lie.
void shapeBand (const juce::AudioBuffer<double>& source, juce::AudioBuffer<double>& band) noexcept
{
    band.setSize (source.getNumChannels(), source.getNumSamples(), false, false, true);

    for (int c = 2; c < band.getNumChannels(); ++c)
        juce::FloatVectorOperations::copy (band.getWritePointer (c), source.getReadPointer (c), band.getNumSamples());

    band.setNotClear();
}
} // namespace

ResonanceBandPasses::ResonanceBandPasses()
{
    std::array<std::array<float, 2>, numGroups> initial;
    initial.fill ({ { initialFrequency, initialQ } });
    resetGlides (initial);
    forgetCoefficients();
}

void ResonanceBandPasses::tune (size_t group, float frequency)
{
    auto& g = groups[group];

    // A frequency that is not finite leaves the present glide and its target as they are.
    if (std::isfinite (frequency))
        g.frequency.setTargetValue (frequency <= 0.0f ? defaultFrequency : frequency);

    g.q.setTargetValue (juce::jmax (minimumQ, bandQ));
}

void ResonanceBandPasses::setDrift (double offset)
{
    // A relative offset: 0.01 turns 1000 Hz into 1010 Hz and a Q of 0.4 into 0.404.
    if (std::isfinite (offset))
        drift.setTargetValue (offset);
}

void ResonanceBandPasses::prepare (const juce::dsp::ProcessSpec& spec)
{
    // Where every glide stands, limited by the rate it was reached at.
    std::array<std::array<float, 2>, numGroups> settings;

    // The drift is folded into the values kept, because resetGlides puts it back to 0: 1000 Hz at
    // a drift of 0.01 goes on as 1010 Hz. That becomes the target too, so an unfinished glide
    // stays there until the next tune.
    for (size_t g = 0; g < numGroups; ++g)
        settings[g] = { { effectiveFrequency (groups[g]), effectiveQ (groups[g]) } };

    if (spec.sampleRate > 0.0 && std::isfinite (spec.sampleRate))
        sampleRate = spec.sampleRate;

    resetGlides (settings);
    // The coefficients depend on the rate as well, but only frequency and Q are compared; without
    // this, unchanged settings would keep the old rate's coefficients.
    forgetCoefficients();

    for (auto& g : groups)
        g.state = {};
}

void ResonanceBandPasses::resetGlides (const std::array<std::array<float, 2>, numGroups>& settings) noexcept
{
    for (size_t g = 0; g < numGroups; ++g)
    {
        // At 44100 Hz the lengths come to 44 steps for frequency and Q and 8820 for the drift.
        groups[g].frequency.reset (sampleRate, 0.001f);
        groups[g].frequency.setCurrentAndTargetValue (settings[g][0]);
        groups[g].q.reset (sampleRate, 0.001f);
        groups[g].q.setCurrentAndTargetValue (settings[g][1]);
    }

    drift.reset (sampleRate, 0.2);
    drift.setCurrentAndTargetValue (0.0);
}

void ResonanceBandPasses::forgetCoefficients() noexcept
{
    // NaN equals nothing, so the next block computes the coefficients.
    for (auto& g : groups)
        g.assigned.fill (std::numeric_limits<float>::quiet_NaN());
}

float ResonanceBandPasses::effectiveFrequency (const Group& group) const noexcept
{
    const auto f = (float) ((double) group.frequency.getCurrentValue() * (1.0 + drift.getCurrentValue()));
    // At 44100 Hz the limit is 20991.6 Hz, under half the rate, where the filter design's tangent
    // would run away. A NaN fails the comparison and is returned for updateCoefficients to catch.
    const auto fMax = (float) (0.476 * sampleRate);
    return f >= fMax ? fMax : f;
}

float ResonanceBandPasses::effectiveQ (const Group& group) const noexcept
{
    return (float) ((double) group.q.getCurrentValue() * (1.0 + drift.getCurrentValue()));
}

void ResonanceBandPasses::updateCoefficients (Group& group) noexcept
{
    const std::array<float, 2> settings { { effectiveFrequency (group), effectiveQ (group) } };

    // Exact equality is enough: a resting glide repeats the same values, and the filter design is
    // skipped.
    if (settings == group.assigned)
        return;

    // Stored before the guards, so a finite setting that they replace still matches on the next
    // block.
    group.assigned = settings;

    // Guards for values the drift could push out of range (the negated tests also catch NaN).
    const auto fc = settings[0] > 0.0f ? (double) settings[0] : (double) defaultFrequency;
    const auto qc = settings[1] >= minimumQ ? (double) settings[1] : (double) minimumQ;
    const auto raw = juce::dsp::IIR::ArrayCoefficients<double>::makeBandPass (sampleRate, fc, qc);

    // Normalised by a0 as the framework's coefficient assignment stores them.
    const auto a0Inv = raw[3] != 0.0 ? 1.0 / raw[3] : 0.0;
    // raw[3] is a0, which becomes 1 and is left out; the order is b0, b1, b2, a1, a2.
    group.coefficients = { { raw[0] * a0Inv, raw[1] * a0Inv, raw[2] * a0Inv, raw[4] * a0Inv, raw[5] * a0Inv } };
}

void ResonanceBandPasses::filterGroup (Group& group, const juce::AudioBuffer<double>& source, juce::AudioBuffer<double>& band) noexcept
{
    shapeBand (source, band);
    const int n = band.getNumSamples();
    const auto* c = group.coefficients.data();

    if (band.getNumChannels() >= 2)
    {
        const auto* in0 = source.getReadPointer (0);
        const auto* in1 = source.getReadPointer (1);
        auto* out0 = band.getWritePointer (0);
        auto* out1 = band.getWritePointer (1);
        biquad::SectionPair sections (c, c, group.state[0], group.state[1]);

        for (int i = 0; i < n; ++i)
            biquad::storeFrame (out0, out1, i, sections.process (biquad::loadFrame (in0, in1, i)));

        // The sections work on their own copy of the state; without this the next block would
        // start from the state before this one.
        sections.store (group.state[0], group.state[1]);
    }
    else if (band.getNumChannels() == 1)
    {
        const auto* in = source.getReadPointer (0);
        auto* out = band.getWritePointer (0);
        biquad::Section<2> section (c, group.state[0]);

        for (int i = 0; i < n; ++i)
            out[i] = section.process (in[i]);

        section.store (group.state[0]);
    }
}

// Relies on the checks in process: at least two channels, one length for all sources and shared
// source pairs, as only sources 0 and 2 are read and band 0's length drives the loop.
void ResonanceBandPasses::filterSideBySide (const std::array<const juce::AudioBuffer<double>*, numGroups>& sources,
                                            std::array<juce::AudioBuffer<double>, numGroups>& bands) noexcept
{
    // Groups 0 and 1 share one source and groups 2 and 3 another, so each frame is loaded once for
    // two groups. The groups' recursions are independent of each other, so the processor overlaps
    // them; the sections are kept in named locals so that their states stay in registers.
    for (size_t g = 0; g < numGroups; ++g)
        shapeBand (*sources[g], bands[g]);

    const auto* inA0 = sources[0]->getReadPointer (0);
    const auto* inA1 = sources[0]->getReadPointer (1);
    const auto* inB0 = sources[2]->getReadPointer (0);
    const auto* inB1 = sources[2]->getReadPointer (1);
    auto* out00 = bands[0].getWritePointer (0);
    auto* out01 = bands[0].getWritePointer (1);
    auto* out10 = bands[1].getWritePointer (0);
    auto* out11 = bands[1].getWritePointer (1);
    auto* out20 = bands[2].getWritePointer (0);
    auto* out21 = bands[2].getWritePointer (1);
    auto* out30 = bands[3].getWritePointer (0);
    auto* out31 = bands[3].getWritePointer (1);

    const auto section = [this] (size_t g)
    {
        return biquad::SectionPair (groups[g].coefficients.data(), groups[g].coefficients.data(), groups[g].state[0], groups[g].state[1]);
    };

    auto s0 = section (0), s1 = section (1), s2 = section (2), s3 = section (3);
    const int n = bands[0].getNumSamples();

    for (int i = 0; i < n; ++i)
    {
        const auto a = biquad::loadFrame (inA0, inA1, i);
        const auto b = biquad::loadFrame (inB0, inB1, i);
        biquad::storeFrame (out00, out01, i, s0.process (a));
        biquad::storeFrame (out10, out11, i, s1.process (a));
        biquad::storeFrame (out20, out21, i, s2.process (b));
        biquad::storeFrame (out30, out31, i, s3.process (b));
    }

    s0.store (groups[0].state[0], groups[0].state[1]);
    s1.store (groups[1].state[0], groups[1].state[1]);
    s2.store (groups[2].state[0], groups[2].state[1]);
    s3.store (groups[3].state[0], groups[3].state[1]);
}

void ResonanceBandPasses::advanceGlides() noexcept
{
    // At 44100 Hz this is 4 steps a block, whatever the block's length, so a frequency glide of 44
    // steps takes 11 blocks and a drift of 8820 takes 2205. Below 10 kHz the product is cut to 0,
    // and without the minimum of 1 the glides would stand still.
    const int steps = juce::jmax (1, (int) (0.0001 * sampleRate));

    for (auto& g : groups)
    {
        g.frequency.skip (steps);
        g.q.skip (steps);
    }

    drift.skip (steps);
}

void ResonanceBandPasses::process (const std::array<const juce::AudioBuffer<double>*, numGroups>& sources,
                                   std::array<juce::AudioBuffer<double>, numGroups>& bands) noexcept
{
    // Each block is filtered with the coefficients of where the glides stand before its step.
    for (auto& g : groups)
        updateCoefficients (g);

    bool sideBySide = true;

    for (const auto* source : sources)
        sideBySide = sideBySide && source->getNumChannels() >= 2 && source->getNumSamples() == sources[0]->getNumSamples();

    // The buffers' addresses are compared, not their samples: separate buffers with equal content
    // go group by group.
    sideBySide = sideBySide && sources[1] == sources[0] && sources[3] == sources[2];

    if (sideBySide)
        filterSideBySide (sources, bands);
    else
        for (size_t g = 0; g < numGroups; ++g)
            filterGroup (groups[g], *sources[g], bands[g]);

    advanceGlides();
}

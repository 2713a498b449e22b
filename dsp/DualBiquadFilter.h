#pragma once

#include "dsp/BiquadSection.h"

#include <juce_dsp/juce_dsp.h>

#include <array>
#include <cmath>

// One filter section per channel (channels 0 and 1, each with its own frequency, Q and gain) of
// one fixed response type. Every setting glides at block rate towards what the setters give, and
// each can be offset by a relative modulation: effective value = base x (1 + modulation).
//
// Coefficients are recomputed in place into the sections' own coefficient objects, whose storage
// is sized at construction for the type's order: neither `updateCoefficients` nor `process`
// allocates. Not thread-safe: setters, `prepare` and `process` must not overlap.
class DualBiquadFilter
{
public:
    // Response types (the constructor argument); 6 is not assigned.
    enum Type
    {
        firstOrderLowPass = 0,
        lowPass = 1,
        firstOrderHighPass = 2,
        highPass = 3,
        peak = 4,
        bandPass = 5,
        lowShelf = 7,
        highShelf = 8
    };

    // Indices of baseValues and modulation.
    enum Setting
    {
        frequency0 = 0,
        frequency1,
        q0,
        q1,
        gain0,
        gain1,
        numSettings
    };

    explicit DualBiquadFilter (int type);

    // f0 <= 0 becomes 5 Hz; f1 <= 0 means the same as f0. Targets of the frequency glides.
    void setFrequency (float f0, float f1);
    // q1 <= 0 means the same as q0. Q is at least 1e-3.
    void setQ (float q0, float q1);
    // Linear factors; g1 <= 0 means the same as g0. Gain is at least 1e-5.
    void setGain (float g0, float g1);

    // True when setGain (g0, g1) would give both channels a new gain target: any setGain just
    // before it would then leave no trace, as a glide given a new target restarts from its current
    // value whatever target it had (only a target left as it is keeps a trace of the one before).
    bool replacesGainTargets (float g0, float g1) const noexcept
    {
        if (! std::isfinite (g0) || ! std::isfinite (g1))
            return false;

        if (g1 <= 0.0f)
            g1 = g0;

        return juce::jmax (minimumGain, g0) != baseValues[gain0].getTargetValue()
               && juce::jmax (minimumGain, g1) != baseValues[gain1].getTargetValue();
    }

    // Targets of the relative offsets (m1 <= 0 means the same as m0).
    void setFrequencyModulation (double m0, double m1);
    void setQModulation (double m0, double m1);
    void setGainModulation (double m0, double m1);

    // The effective value of channel 1 when the argument is 1, else of channel 0.
    float getFrequency (int channel) const noexcept { return frequency[channel == 1 ? 1 : 0]; }
    float getQ (int channel) const noexcept { return q[channel == 1 ? 1 : 0]; }
    float getGain (int channel) const noexcept { return gain[channel == 1 ? 1 : 0]; }

    bool isBypassed() const noexcept { return bypassed; }
    void setBypassed (bool shouldBeBypassed) noexcept { bypassed = shouldBeBypassed; }

    int getType() const noexcept { return type; }

    // Stores the ProcessSpec, snaps every glide to the current effective value, recomputes the
    // coefficients and clears both sections.
    void prepare (const juce::dsp::ProcessSpec& spec);

    // Glide lengths from the rate (1 ms for the settings, 200 ms for the offsets); the settings take
    // the current effective values and the offsets 0, all without a glide.
    void resetSmoothing();

    // Takes the current effective values as the sections' settings; their coefficients follow
    // before the next block is filtered. Owners that write modulation targets directly call it
    // afterwards.
    void updateCoefficients() noexcept;

    // Advances every glide by one block step, filters channel 0 by section 0 and channel 1 by
    // section 1 unless bypassed (further channels pass unchanged), and recomputes the coefficients
    // for the next block while anything glides.
    void process (juce::AudioBuffer<double>& buffer) noexcept;

    // first.process (buffer) followed by second.process (buffer), with both filters' sections
    // running in one pass; then visitSample (i) for every sample index i in order, each sample
    // having passed both filters (when both run in one pass, right as it leaves them, so that
    // work on the filtered samples overlaps the filters).
    template <typename Visit>
    static void processInSeries (DualBiquadFilter& first, DualBiquadFilter& second, juce::AudioBuffer<double>& buffer,
                                 Visit&& visitSample) noexcept;

    static void processInSeries (DualBiquadFilter& first, DualBiquadFilter& second, juce::AudioBuffer<double>& buffer) noexcept
    {
        processInSeries (first, second, buffer, [] (int) {});
    }

    // process (buffer) of filters[0 ... count - 1] one after the other, to the bit, with the filters
    // that run both channels in one pass taken through the block in one loop (up to
    // maxFiltersInOnePass at a time) and the others on their own in their place.
    static void processInSeries (DualBiquadFilter* const* filters, size_t count, juce::AudioBuffer<double>& buffer) noexcept;

    // The filtering of processInSeries between the filters' beginBlock, which gave runFirst and
    // runSecond, and their endBlock.
    template <typename Visit>
    static void filterInSeries (DualBiquadFilter& first, bool runFirst, DualBiquadFilter& second, bool runSecond,
                                juce::AudioBuffer<double>& buffer, Visit&& visitSample) noexcept;

    // The steps of process, for owners that run several filters' sections in one loop: beginBlock
    // advances the glides, takes pending coefficients and says whether the block is filtered; then
    // filterBlock, or (when filtersBothChannelsInOnePass) the sections taken with sectionPair, run on
    // channels 0 and 1 and put back with storeSectionPair; then endBlock.
    bool beginBlock (const juce::AudioBuffer<double>& buffer) noexcept
    {
        if (! settled)
            stepGlides();

        if (coefficientsPending)
            assignChangedCoefficients();

        return ! bypassed && buffer.getNumSamples() > 0 && buffer.getNumChannels() > 0;
    }

    void filterBlock (juce::AudioBuffer<double>& buffer) noexcept;

    // New coefficients apply from the next block. Once everything has settled, recomputing would
    // give the same coefficients again, so it is skipped.
    void endBlock() noexcept
    {
        if (! settled)
            finishGlides();
    }

    bool filtersBothChannelsInOnePass (const juce::AudioBuffer<double>& buffer) const noexcept
    {
        return ! isFirstOrder() && buffer.getNumChannels() >= 2 && ! sectionPassesUnchanged (0) && ! sectionPassesUnchanged (1);
    }

    // False when filterBlock would leave every channel as it is (sections at rest at 0 dB).
    bool changesAnyChannel (const juce::AudioBuffer<double>& buffer) const noexcept
    {
        return buffer.getNumChannels() > 0 && (! sectionPassesUnchanged (0) || (buffer.getNumChannels() > 1 && ! sectionPassesUnchanged (1)));
    }

    static constexpr size_t maxFiltersInOnePass = 5;

    // For up to maxFiltersInOnePass filters that have begun their block and filter both channels in
    // one pass: filters[0 ... count - 1] in series on the buffer in one loop, each frame passing every
    // section in turn, to the bit what filterBlock one filter after the other gives. Unless
    // channel1CarriesSignal is null, sets channel1CarriesSignal[k] to whether channel 1 held a sample
    // other than 0 at filter k's input.
    static void filterInSeriesInOnePass (DualBiquadFilter* const* filters, size_t count, juce::AudioBuffer<double>& buffer,
                                         bool* channel1CarriesSignal) noexcept;

    // filters[k].process (*buffers[k]) for k = 0 ... count - 1, to the bit, with the filters that run
    // both channels in one pass taken through their own buffers side by side in one loop (up to
    // maxFiltersInOnePass at a time, each frame passing every one of them) and the others on their
    // own. The filters are distinct; a buffer given twice is filtered in the order given.
    static void processEach (DualBiquadFilter* const* filters, juce::AudioBuffer<double>* const* buffers, size_t count) noexcept;

    biquad::SectionPair sectionPair() const noexcept
    {
        return { coefficients, state };
    }

    void storeSectionPair (biquad::SectionPair& sections) noexcept { sections.store (state); }

    // Targets written by the setters (frequency0 ... gain1).
    std::array<juce::SmoothedValue<float>, numSettings> baseValues;
    // Relative offsets in the same order; may be written directly, followed by updateCoefficients.
    std::array<juce::SmoothedValue<double>, numSettings> modulation;

private:
    static constexpr float minimumGain = 1.0e-5f;

    bool isFirstOrder() const noexcept { return type == firstOrderLowPass || type == firstOrderHighPass; }

    bool sectionPassesUnchanged (size_t channel) const noexcept
    {
        return isFirstOrder() ? biquad::passesUnchanged<1> (coefficients, state, channel)
                              : biquad::passesUnchanged<2> (coefficients, state, channel);
    }

    void setTargets (int firstIndex, double v0, double v1);
    void setModulationTargets (int firstIndex, double m0, double m1);
    template <typename Value>
    void retarget (std::array<juce::SmoothedValue<Value>, numSettings>& values, int firstIndex, Value v0, Value v1) noexcept;
    bool needsUpdate() const noexcept;
    float effectiveValue (int index) const noexcept;
    float settledValue (int index) const noexcept;
    float maximumFrequency() const noexcept { return (float) (0.476 * spec.sampleRate); }
    struct Angle
    {
        double rate, frequency, sine, cosine;
    };

    const Angle& angleOf (int channel, double fs, double fc) noexcept;
    void assignCoefficients (int channel, float f, float qValue, float g) noexcept;
    void assignChangedCoefficients() noexcept;
    void stepGlides() noexcept;
    void finishGlides() noexcept;
    template <int order>
    void filterChannels (juce::AudioBuffer<double>& buffer, int numChannels) noexcept;

    bool bypassed = false;
    juce::dsp::ProcessSpec spec { 44100.0, 512, 1 };
    std::array<float, 2> frequency { { 100.0f, 100.0f } };
    std::array<float, 2> q { { 0.707f, 0.707f } };
    std::array<float, 2> gain { { 1.0f, 1.0f } };
    int type;

    // The normalised coefficients and the transposed direct form II states of the channels' sections,
    // channel 0's and channel 1's side by side: a block's start and end take both channels' at once.
    biquad::PairedCoefficients coefficients {};
    biquad::PairedState state {};
    std::array<Angle, 2> angles {};

    // The frequency, Q and gain each channel's coefficients were computed from. Settings are often
    // given again unchanged (several setters in a row, or every block), and the coefficients are a
    // function of these alone, so they are computed only once per block and only for new values.
    std::array<std::array<float, 3>, 2> assignedSettings;
    bool coefficientsPending = false;

    // Nothing glides and the coefficients follow the settled values: until the next change, which
    // always passes updateCoefficients, the blocks' glide steps and update checks have nothing to do.
    bool settled = false;
};

template <typename Visit>
void DualBiquadFilter::processInSeries (DualBiquadFilter& first, DualBiquadFilter& second, juce::AudioBuffer<double>& buffer,
                                        Visit&& visitSample) noexcept
{
    buffer.setNotClear();
    const bool runFirst = first.beginBlock (buffer);
    const bool runSecond = second.beginBlock (buffer);
    filterInSeries (first, runFirst, second, runSecond, buffer, visitSample);
    first.endBlock();
    second.endBlock();
}

template <typename Visit>
void DualBiquadFilter::filterInSeries (DualBiquadFilter& first, bool runFirst, DualBiquadFilter& second, bool runSecond,
                                       juce::AudioBuffer<double>& buffer, Visit&& visitSample) noexcept
{
    const int n = buffer.getNumSamples();

    if (runFirst && runSecond && first.filtersBothChannelsInOnePass (buffer) && second.filtersBothChannelsInOnePass (buffer))
    {
        // Each sample passes the first filter's section and then the second's, as two passes would
        // take it; the four recursions overlap in one loop instead of running one after the other.
        auto firstSections = first.sectionPair();
        auto secondSections = second.sectionPair();
        auto* x0 = buffer.getWritePointer (0);
        auto* x1 = buffer.getWritePointer (1);

        for (int i = 0; i < n; ++i)
        {
            biquad::storeFrame (x0, x1, i, secondSections.process (firstSections.process (biquad::loadFrame (x0, x1, i))));
            visitSample (i);
        }

        first.storeSectionPair (firstSections);
        second.storeSectionPair (secondSections);
    }
    else
    {
        if (runFirst)
            first.filterBlock (buffer);

        if (runSecond)
            second.filterBlock (buffer);

        for (int i = 0; i < n; ++i)
            visitSample (i);
    }
}

#include "dsp/DualBiquadFilter.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <type_traits>
#include <utility>

namespace
{
constexpr float minimumQ = 1.0e-3f;
constexpr float defaultFrequency = 5.0f; // what a frequency at or below 0 becomes

bool isValidRate (double rate) noexcept
{
    return rate > 0.0 && std::isfinite (rate);
}

// Channel 0's first count coefficients for channel 1.
void copyCoefficientsAcross (biquad::PairedCoefficients& c, size_t count) noexcept
{
    for (size_t i = 0; i < count; ++i)
        c[i].lane[1] = c[i].lane[0];
}

// Settings no coefficients were computed from (NaN equals nothing), so the next assignment runs.
void forgetAssignedSettings (std::array<std::array<float, 3>, 2>& settings) noexcept
{
    for (auto& channel : settings)
        channel.fill (std::numeric_limits<float>::quiet_NaN());
}

} // namespace

DualBiquadFilter::DualBiquadFilter (int filterType) : type (filterType)
{
    // Unity sections (b0 = 1, every other coefficient 0) for either order.
    coefficients[0] = { { 1.0, 1.0 } };

    resetSmoothing();
    forgetAssignedSettings (assignedSettings);
}

//==================================================================================================
void DualBiquadFilter::setTargets (int firstIndex, double v0, double v1)
{
    // Settled on these very targets, the filter would compute the same effective values again.
    if (settled && baseValues[(size_t) firstIndex].getTargetValue() == (float) v0
        && baseValues[(size_t) firstIndex + 1].getTargetValue() == (float) v1)
        return;

    retarget (baseValues, firstIndex, (float) v0, (float) v1);
}

// The effective values are a function of the current values alone, and a new target leaves those as
// they are unless the glide is too short to take a step: then computing them again would give the
// same. (Outside a block the effective values always follow the current values: a block's glide
// steps are followed by endBlock, which computes them again unless they have settled where they
// were, and resetSmoothing keeps them.)
template <typename Value>
void DualBiquadFilter::retarget (std::array<juce::SmoothedValue<Value>, numSettings>& values, int firstIndex, Value v0, Value v1) noexcept
{
    auto& first = values[(size_t) firstIndex];
    auto& second = values[(size_t) firstIndex + 1];
    const auto current0 = first.getCurrentValue(), current1 = second.getCurrentValue();
    first.setTargetValue (v0);
    second.setTargetValue (v1);

    if (! (first.getCurrentValue() == current0 && second.getCurrentValue() == current1))
        updateCoefficients();
    else
        settled = false;
}

void DualBiquadFilter::setFrequency (float f0, float f1)
{
    if (! std::isfinite (f0) || ! std::isfinite (f1))
        return;

    if (f0 <= 0.0f)
        f0 = defaultFrequency;

    if (f1 <= 0.0f)
        f1 = f0;

    setTargets (frequency0, f0, f1);
}

void DualBiquadFilter::setQ (float newQ0, float newQ1)
{
    if (! std::isfinite (newQ0) || ! std::isfinite (newQ1))
        return;

    if (newQ1 <= 0.0f)
        newQ1 = newQ0;

    setTargets (q0, juce::jmax (minimumQ, newQ0), juce::jmax (minimumQ, newQ1));
}

void DualBiquadFilter::setGain (float g0, float g1)
{
    if (! std::isfinite (g0) || ! std::isfinite (g1))
        return;

    if (g1 <= 0.0f)
        g1 = g0;

    setTargets (gain0, juce::jmax (minimumGain, g0), juce::jmax (minimumGain, g1));
}

void DualBiquadFilter::setModulationTargets (int firstIndex, double m0, double m1)
{
    if (! std::isfinite (m0) || ! std::isfinite (m1))
        return;

    if (m1 <= 0.0)
        m1 = m0;

    if (settled && modulation[(size_t) firstIndex].getTargetValue() == m0 && modulation[(size_t) firstIndex + 1].getTargetValue() == m1)
        return;

    retarget (modulation, firstIndex, m0, m1);
}

void DualBiquadFilter::setFrequencyModulation (double m0, double m1) { setModulationTargets (frequency0, m0, m1); }
void DualBiquadFilter::setQModulation (double m0, double m1)         { setModulationTargets (q0, m0, m1); }
void DualBiquadFilter::setGainModulation (double m0, double m1)      { setModulationTargets (gain0, m0, m1); }


//==================================================================================================
void DualBiquadFilter::prepare (const juce::dsp::ProcessSpec& newSpec)
{
    const auto previousRate = spec.sampleRate;
    spec = newSpec;

    if (! isValidRate (spec.sampleRate))
        spec.sampleRate = previousRate;

    resetSmoothing();
    updateCoefficients();
    forgetAssignedSettings (assignedSettings);
    assignChangedCoefficients();
    state = {};
}

void DualBiquadFilter::resetSmoothing()
{
    const auto rate = spec.sampleRate;

    for (auto& value : baseValues)
        value.reset (rate, 0.001f);

    for (auto& offset : modulation)
        offset.reset (rate, 0.2);

    for (int ch = 0; ch < 2; ++ch)
    {
        baseValues[(size_t) (frequency0 + ch)].setCurrentAndTargetValue (frequency[(size_t) ch]);
        baseValues[(size_t) (q0 + ch)].setCurrentAndTargetValue (q[(size_t) ch]);
        baseValues[(size_t) (gain0 + ch)].setCurrentAndTargetValue (gain[(size_t) ch]);
    }

    for (auto& offset : modulation)
        offset.setCurrentAndTargetValue (0.0);

    settled = false;
}

//==================================================================================================
float DualBiquadFilter::effectiveValue (int index) const noexcept
{
    const auto i = (size_t) index;
    return (float) ((double) baseValues[i].getCurrentValue() * (1.0 + modulation[i].getCurrentValue()));
}

float DualBiquadFilter::settledValue (int index) const noexcept
{
    const auto i = (size_t) index;
    const auto value = (float) ((double) baseValues[i].getTargetValue() * (1.0 + modulation[i].getTargetValue()));

    if (index == frequency0 || index == frequency1)
        return value >= maximumFrequency() ? maximumFrequency() : value;

    return value;
}

void DualBiquadFilter::updateCoefficients() noexcept
{
    const auto fMax = maximumFrequency();

    for (int ch = 0; ch < 2; ++ch)
    {
        auto f = effectiveValue (frequency0 + ch);

        if (f >= fMax)
            f = fMax;

        frequency[(size_t) ch] = f;
        q[(size_t) ch] = effectiveValue (q0 + ch);
        gain[(size_t) ch] = effectiveValue (gain0 + ch);
    }

    coefficientsPending = true;
    settled = false;
}

void DualBiquadFilter::assignChangedCoefficients() noexcept
{
    coefficientsPending = false;

    for (size_t ch = 0; ch < 2; ++ch)
    {
        const std::array<float, 3> settings { { frequency[ch], q[ch], gain[ch] } };

        if (settings == assignedSettings[ch])
            continue;

        // Both channels usually share their settings, and the coefficients are a function of them.
        if (ch == 1 && settings == assignedSettings[0])
            copyCoefficientsAcross (coefficients, isFirstOrder() ? 3 : 5);
        else
            assignCoefficients ((int) ch, settings[0], settings[1], settings[2]);

        assignedSettings[ch] = settings;
    }
}

namespace
{
// What the framework's coefficient assignment stores for raw coefficients with a0 at the middle
// index: the others divided by it, in order, here into the channel's lane.
template <size_t num>
void storeNormalised (biquad::PairedCoefficients& c, size_t channel, const std::array<double, num>& values) noexcept
{
    constexpr auto a0Index = num / 2;
    const auto a0Inv = values[a0Index] != 0.0 ? 1.0 / values[a0Index] : 0.0;

    for (size_t i = 0, j = 0; i < num; ++i)
        if (i != a0Index)
            c[j++].lane[channel] = values[i] * a0Inv;
}
} // namespace

// The sine and cosine of the peak's and shelves' angular frequency, computed again only for a new
// frequency or rate: the level analysis moves gains every block while frequencies stay.
const DualBiquadFilter::Angle& DualBiquadFilter::angleOf (int channel, double fs, double fc) noexcept
{
    auto& angle = angles[(size_t) channel];

    if (angle.rate != fs || angle.frequency != fc)
    {
        const auto omega = (2 * juce::MathConstants<double>::pi * juce::jmax (fc, 2.0)) / fs;
        angle = { fs, fc, std::sin (omega), std::cos (omega) };
    }

    return angle;
}

void DualBiquadFilter::assignCoefficients (int channel, float f, float qValue, float g) noexcept
{
    using Maker = juce::dsp::IIR::ArrayCoefficients<double>;

    // Guards for values that modulation can push out of range (the negated tests also catch NaN).
    const double fs = spec.sampleRate;
    const double fc = f > 0.0f ? (double) f : (double) defaultFrequency;
    const double qc = qValue >= minimumQ ? (double) qValue : (double) minimumQ;
    const double gc = g >= minimumGain ? (double) g : (double) minimumGain;

    auto& c = coefficients;
    const auto lane = (size_t) channel;

    // The peak and the shelves step for step as the framework makes them.
    switch (type)
    {
        case firstOrderLowPass:
        {
            const auto n = std::tan (juce::MathConstants<double>::pi * fc / fs);
            const auto b = n / (n + 1.0);
            storeNormalised (c, lane, std::array<double, 4> { { b, b, 1.0, (n - 1.0) / (n + 1.0) } });
            break;
        }

        case firstOrderHighPass:
        {
            const auto n = std::tan (juce::MathConstants<double>::pi * fc / fs);
            const auto b = 1.0 / (n + 1.0);
            storeNormalised (c, lane, std::array<double, 4> { { b, -b, 1.0, (n - 1.0) / (n + 1.0) } });
            break;
        }

        case lowPass:   storeNormalised (c, lane, Maker::makeLowPass (fs, fc, qc)); break;
        case highPass:  storeNormalised (c, lane, Maker::makeHighPass (fs, fc, qc)); break;
        case bandPass:  storeNormalised (c, lane, Maker::makeBandPass (fs, fc, qc)); break;

        case peak:
        {
            const auto& angle = angleOf (channel, fs, fc);
            const auto A = juce::jmax (0.0, std::sqrt (gc));
            const auto alpha = angle.sine / (qc * 2);
            const auto c2 = -2 * angle.cosine;
            const auto alphaTimesA = alpha * A;
            const auto alphaOverA = alpha / A;
            storeNormalised (c, lane, std::array<double, 6> { { 1 + alphaTimesA, c2, 1 - alphaTimesA, 1 + alphaOverA, c2, 1 - alphaOverA } });
            break;
        }

        case lowShelf:
        case highShelf:
        {
            const auto& angle = angleOf (channel, fs, fc);
            const auto A = juce::jmax (0.0, std::sqrt (gc));
            const auto aminus1 = A - 1;
            const auto aplus1 = A + 1;
            const auto coso = angle.cosine;
            const auto beta = angle.sine * std::sqrt (A) / qc;
            const auto aminus1TimesCoso = aminus1 * coso;

            if (type == lowShelf)
                storeNormalised (c, lane, std::array<double, 6> { { A * (aplus1 - aminus1TimesCoso + beta), A * 2 * (aminus1 - aplus1 * coso),
                                                              A * (aplus1 - aminus1TimesCoso - beta), aplus1 + aminus1TimesCoso + beta,
                                                              -2 * (aminus1 + aplus1 * coso), aplus1 + aminus1TimesCoso - beta } });
            else
                storeNormalised (c, lane, std::array<double, 6> { { A * (aplus1 + aminus1TimesCoso + beta), A * -2 * (aminus1 + aplus1 * coso),
                                                              A * (aplus1 + aminus1TimesCoso - beta), aplus1 - aminus1TimesCoso + beta,
                                                              2 * (aminus1 - aplus1 * coso), aplus1 - aminus1TimesCoso - beta } });
            break;
        }

        default: break; // unassigned type: the sections stay at unity
    }
}

// Both channels in one pass: their sections' recursions are independent, so the processor overlaps
// them (second-order sections two lanes at a time); each sample takes exactly the steps of a section
// of its own.
template <int order>
void DualBiquadFilter::filterChannels (juce::AudioBuffer<double>& buffer, int numChannels) noexcept
{
    const int n = buffer.getNumSamples();
    const bool runLeft = ! biquad::passesUnchanged<order> (coefficients, state, 0);
    const bool runRight = numChannels == 2 && ! biquad::passesUnchanged<order> (coefficients, state, 1);

    if (runLeft && runRight)
    {
        auto* x0 = buffer.getWritePointer (0);
        auto* x1 = buffer.getWritePointer (1);

        if constexpr (order == 2)
        {
            auto sections = sectionPair();

            for (int i = 0; i < n; ++i)
                biquad::storeFrame (x0, x1, i, sections.process (biquad::loadFrame (x0, x1, i)));

            storeSectionPair (sections);
        }
        else
        {
            auto leftState = biquad::laneOf (state, 0), rightState = biquad::laneOf (state, 1);
            biquad::Section<order> left (biquad::laneOf (coefficients, 0).data(), leftState);
            biquad::Section<order> right (biquad::laneOf (coefficients, 1).data(), rightState);

            for (int i = 0; i < n; ++i)
            {
                x0[i] = left.process (x0[i]);
                x1[i] = right.process (x1[i]);
            }

            left.store (leftState);
            right.store (rightState);
            biquad::setLane (state, 0, leftState);
            biquad::setLane (state, 1, rightState);
        }

        return;
    }

    for (int ch = 0; ch < 2; ++ch)
    {
        if (! (ch == 0 ? runLeft : runRight))
            continue;

        auto sectionState = biquad::laneOf (state, (size_t) ch);
        biquad::Section<order> section (biquad::laneOf (coefficients, (size_t) ch).data(), sectionState);
        auto* x = buffer.getWritePointer (ch);

        for (int i = 0; i < n; ++i)
            x[i] = section.process (x[i]);

        section.store (sectionState);
        biquad::setLane (state, (size_t) ch, sectionState);
    }
}

namespace
{
template <size_t... index>
std::array<biquad::SectionPair, sizeof... (index)> sectionPairs (DualBiquadFilter* const* filters, std::index_sequence<index...>) noexcept
{
    return { { filters[index]->sectionPair()... } };
}

// Each frame passes every filter in turn before the next frame is taken. A filter's recursion waits
// only for its own previous frame, so the processor overlaps the filters' recursions. Without
// channel1CarriesSignal the inputs go unwatched, sparing two operations per filter and frame.
template <size_t numFilters>
void filterFramesInSeries (DualBiquadFilter* const* filters, juce::AudioBuffer<double>& buffer, bool* channel1CarriesSignal) noexcept
{
    auto sections = sectionPairs (filters, std::make_index_sequence<numFilters>());
    __m128d nonZero[numFilters];

    for (auto& seen : nonZero)
        seen = _mm_setzero_pd();

    auto* x0 = buffer.getWritePointer (0);
    auto* x1 = buffer.getWritePointer (1);
    const int n = buffer.getNumSamples();

    const auto run = [&] (auto watch)
    {
        for (int i = 0; i < n; ++i)
        {
            auto frame = biquad::loadFrame (x0, x1, i);

            for (size_t k = 0; k < numFilters; ++k)
            {
                if constexpr (decltype (watch)::value)
                    nonZero[k] = _mm_or_pd (nonZero[k], _mm_cmpneq_pd (frame, _mm_setzero_pd()));

                frame = sections[k].process (frame);
            }

            biquad::storeFrame (x0, x1, i, frame);
        }
    };

    if (channel1CarriesSignal != nullptr)
        run (std::true_type());
    else
        run (std::false_type());

    for (size_t k = 0; k < numFilters; ++k)
    {
        filters[k]->storeSectionPair (sections[k]);

        if (channel1CarriesSignal != nullptr)
            channel1CarriesSignal[k] = (_mm_movemask_pd (nonZero[k]) & 2) != 0;
    }
}

// Each frame passes every filter's sections on that filter's own buffer before the next frame is
// taken: the recursions are independent of each other, so the processor overlaps them.
template <size_t numFilters>
void filterFramesSideBySide (DualBiquadFilter* const* filters, juce::AudioBuffer<double>* const* buffers, int n) noexcept
{
    auto sections = sectionPairs (filters, std::make_index_sequence<numFilters>());
    std::array<double*, numFilters> x0, x1;

    for (size_t k = 0; k < numFilters; ++k)
    {
        x0[k] = buffers[k]->getWritePointer (0);
        x1[k] = buffers[k]->getWritePointer (1);
    }

    for (int i = 0; i < n; ++i)
        for (size_t k = 0; k < numFilters; ++k)
            biquad::storeFrame (x0[k], x1[k], i, sections[k].process (biquad::loadFrame (x0[k], x1[k], i)));

    for (size_t k = 0; k < numFilters; ++k)
        filters[k]->storeSectionPair (sections[k]);
}

// visit (std::integral_constant<size_t, count>()) for a count from 1 to maxFiltersInOnePass, so that
// a pass can hold its sections in an array of that size; other counts do nothing.
template <typename Visit>
void withFilterCount (size_t count, Visit&& visit) noexcept
{
    static_assert (DualBiquadFilter::maxFiltersInOnePass == 5);

    switch (count)
    {
        case 1:  visit (std::integral_constant<size_t, 1>()); break;
        case 2:  visit (std::integral_constant<size_t, 2>()); break;
        case 3:  visit (std::integral_constant<size_t, 3>()); break;
        case 4:  visit (std::integral_constant<size_t, 4>()); break;
        case 5:  visit (std::integral_constant<size_t, 5>()); break;
        default: break;
    }
}

void filterSideBySide (DualBiquadFilter* const* filters, juce::AudioBuffer<double>* const* buffers, size_t count, int n) noexcept
{
    withFilterCount (count, [&] (auto size) { filterFramesSideBySide<decltype (size)::value> (filters, buffers, n); });
}
} // namespace

void DualBiquadFilter::filterInSeriesInOnePass (DualBiquadFilter* const* filters, size_t count, juce::AudioBuffer<double>& buffer,
                                                bool* channel1CarriesSignal) noexcept
{
    buffer.setNotClear();
    withFilterCount (count, [&] (auto size) { filterFramesInSeries<decltype (size)::value> (filters, buffer, channel1CarriesSignal); });
}

void DualBiquadFilter::processInSeries (DualBiquadFilter* const* filters, size_t count, juce::AudioBuffer<double>& buffer) noexcept
{
    buffer.setNotClear();
    std::array<DualBiquadFilter*, maxFiltersInOnePass> pass {};
    size_t inPass = 0;

    const auto runPass = [&]
    {
        filterInSeriesInOnePass (pass.data(), inPass, buffer, nullptr);
        inPass = 0;
    };

    // A filter's block start does not depend on the signal, so every filter can begin before the
    // first one filters.
    for (size_t k = 0; k < count; ++k)
    {
        auto& filter = *filters[k];

        if (! filter.beginBlock (buffer) || ! filter.changesAnyChannel (buffer))
            continue;

        if (filter.filtersBothChannelsInOnePass (buffer))
        {
            pass[inPass++] = &filter;

            if (inPass == pass.size())
                runPass();
        }
        else
        {
            runPass();
            filter.filterBlock (buffer);
        }
    }

    runPass();

    for (size_t k = 0; k < count; ++k)
        filters[k]->endBlock();
}

void DualBiquadFilter::processEach (DualBiquadFilter* const* filters, juce::AudioBuffer<double>* const* buffers, size_t count) noexcept
{
    std::array<DualBiquadFilter*, maxFiltersInOnePass> pass {};
    std::array<juce::AudioBuffer<double>*, maxFiltersInOnePass> passBuffers {};
    size_t inPass = 0;

    const auto runPass = [&]
    {
        if (inPass > 0)
            filterSideBySide (pass.data(), passBuffers.data(), inPass, passBuffers[0]->getNumSamples());

        inPass = 0;
    };

    const auto inPassAlready = [&] (const juce::AudioBuffer<double>* buffer)
    {
        return std::find (passBuffers.begin(), passBuffers.begin() + (std::ptrdiff_t) inPass, buffer)
               != passBuffers.begin() + (std::ptrdiff_t) inPass;
    };

    for (size_t k = 0; k < count; ++k)
    {
        auto& filter = *filters[k];
        auto& buffer = *buffers[k];
        buffer.setNotClear();

        if (! filter.beginBlock (buffer))
            continue;

        if (filter.filtersBothChannelsInOnePass (buffer))
        {
            // One loop takes one length. A buffer already in the loop may join it again: each of its
            // frames passes the filters in the order given.
            if (inPass > 0 && buffer.getNumSamples() != passBuffers[0]->getNumSamples())
                runPass();

            pass[inPass] = &filter;
            passBuffers[inPass++] = &buffer;

            if (inPass == pass.size())
                runPass();
        }
        else
        {
            // The filters given before it on the same buffer come first.
            if (inPassAlready (&buffer))
                runPass();

            filter.filterBlock (buffer);
        }
    }

    runPass();

    for (size_t k = 0; k < count; ++k)
        filters[k]->endBlock();
}

bool DualBiquadFilter::needsUpdate() const noexcept
{
    for (size_t i = 0; i < numSettings; ++i)
        if (baseValues[i].isSmoothing() || modulation[i].isSmoothing())
            return true;

    for (int ch = 0; ch < 2; ++ch)
        if (frequency[(size_t) ch] != settledValue (frequency0 + ch)
            || q[(size_t) ch] != settledValue (q0 + ch)
            || gain[(size_t) ch] != settledValue (gain0 + ch))
            return true;

    return false;
}

void DualBiquadFilter::stepGlides() noexcept
{
    const int steps = juce::jmax (1, (int) (0.0001 * spec.sampleRate));

    // A value that does not glide already holds its target: skipping would leave it as it is.
    const auto skip = [steps] (auto& value)
    {
        if (value.isSmoothing())
            value.skip (steps);
    };

    for (auto& value : baseValues)
        skip (value);

    for (auto& offset : modulation)
        skip (offset);
}

void DualBiquadFilter::filterBlock (juce::AudioBuffer<double>& buffer) noexcept
{
    const int numChannels = juce::jmin (2, buffer.getNumChannels());

    if (isFirstOrder())
        filterChannels<1> (buffer, numChannels);
    else
        filterChannels<2> (buffer, numChannels);
}

void DualBiquadFilter::finishGlides() noexcept
{
    if (needsUpdate())
        updateCoefficients();
    else
        settled = true;
}

void DualBiquadFilter::process (juce::AudioBuffer<double>& buffer) noexcept
{
    buffer.setNotClear();

    if (beginBlock (buffer))
        filterBlock (buffer);

    endBlock();
}

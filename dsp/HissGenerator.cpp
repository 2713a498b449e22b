#include "dsp/HissGenerator.h"

#include <cmath>

namespace
{
using Maker = juce::dsp::IIR::ArrayCoefficients<double>;

enum class Kind { lowShelf, highShelf, peak };

struct SlotSettings
{
    Kind kind;
    double frequency;
    double q;
    double gain;
};

// The colouring of the hiss as it was voiced; the gains are single-precision powers of ten and
// the Q values 0.2121 and 0.707 single-precision constants, as they were tuned.
const std::array<SlotSettings, 5> slotSettings { {
    { Kind::lowShelf, 19.546, 0.400005, (double) std::pow (10.0f, 0.317f) },
    { Kind::highShelf, 22000.0, 0.45, (double) std::pow (10.0f, 1.035f) },
    { Kind::peak, 160.53, (double) 0.2121f, (double) std::pow (10.0f, 1.0625f) },
    { Kind::peak, 5756.9, (double) 0.707f, (double) std::pow (10.0f, 0.1695f) },
    { Kind::highShelf, 2000.0, (double) 0.707f, (double) std::pow (10.0f, 0.15f) },
} };

// Slot indices in the order the noise passes them; the extra shelf (slot 4) follows when enabled.
constexpr std::array<int, 4> chainOrder { { 1, 0, 2, 3 } };
constexpr int extraShelfSlot = 4;

// Cookbook sections tuned at or above half the rate are unstable; such a frequency (the 22 kHz shelf
// at 44 kHz and below) is moved to this fraction of the rate. Below half the rate the voiced
// frequency stands, so the hiss keeps its colour at 44.1 kHz.
constexpr double substituteFrequencyRatio = 0.476;

const double noiseScale = (double) std::pow (10.0f, -66.6f / 20.0f);
const double noiseCeiling = (double) std::pow (10.0f, -30.0f / 20.0f);

std::array<double, 6> coefficientsFor (const SlotSettings& slot, double rate)
{
    const auto frequency = slot.frequency < 0.5 * rate ? slot.frequency : substituteFrequencyRatio * rate;

    switch (slot.kind)
    {
        case Kind::lowShelf:  return Maker::makeLowShelf (rate, frequency, slot.q, slot.gain);
        case Kind::highShelf: return Maker::makeHighShelf (rate, frequency, slot.q, slot.gain);
        case Kind::peak:      break;
    }

    return Maker::makePeakFilter (rate, frequency, slot.q, slot.gain);
}
} // namespace

HissGenerator::HissGenerator() : noise { { stk::Noise (&host), stk::Noise (&host) } }
{
    for (auto& f : shapingFilters)
        f = std::make_unique<juce::dsp::IIR::Filter<double>>();

    makeCoefficients();

    // Sizes each section's state for its second-order coefficients, so that nothing is
    // reallocated later.
    for (auto& f : shapingFilters)
        f->reset();
}

juce::dsp::IIR::Filter<double>& HissGenerator::filter (int slot, int channel) noexcept
{
    return *shapingFilters[(size_t) (slot * numChannels + channel)];
}

void HissGenerator::makeCoefficients()
{
    for (int slot = 0; slot < numSlots; ++slot)
    {
        const auto coefficients = coefficientsFor (slotSettings[(size_t) slot], spec.sampleRate);

        for (int channel = 0; channel < numChannels; ++channel)
            *filter (slot, channel).coefficients = coefficients;
    }
}

void HissGenerator::prepare (const juce::dsp::ProcessSpec& newSpec)
{
    const auto previousRate = spec.sampleRate;
    spec = newSpec;

    if (! (spec.sampleRate > 0.0 && std::isfinite (spec.sampleRate)))
        spec.sampleRate = previousRate;

    for (auto& f : shapingFilters)
        f->reset();

    makeCoefficients();
}

void HissGenerator::setLevel (double newLevel) noexcept
{
    if (std::isfinite (newLevel))
        level = juce::jmin (newLevel, 100.0);
}

void HissGenerator::setFactor (double newFactor) noexcept
{
    if (std::isfinite (newFactor))
        factor = newFactor;
}

double HissGenerator::shapeSample (int channel) noexcept
{
    auto s = juce::jlimit (0.0, noiseCeiling, noise[(size_t) channel].processSample() * noiseScale);

    for (const auto slot : chainOrder)
        s = filter (slot, channel).processSample (s);

    if (extraShelf)
        s = filter (extraShelfSlot, channel).processSample (s);

    return s * factor;
}

void HissGenerator::process (juce::AudioBuffer<double>& buffer) noexcept
{
    const auto gain = juce::Decibels::decibelsToGain (level * 65.0 / 100.0 - 50.0, -100.0);
    const auto channels = juce::jmin (buffer.getNumChannels(), numChannels);
    auto* const* data = buffer.getArrayOfWritePointers();

    for (int i = 0; i < buffer.getNumSamples(); ++i)
        for (int channel = 0; channel < channels; ++channel)
            data[channel][i] += gain * shapeSample (channel);
}

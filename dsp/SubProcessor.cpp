#include "dsp/SubProcessor.h"

#include <cmath>

namespace
{
constexpr float defaultValues[SubProcessor::numSlots] = { 1.0f, 20.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                                                          0.0f, 0.0f, 0.0f, 20000.0f, 0.0f, 0.0f };

constexpr double floorDb = -100.0;

// A boost far beyond anything a gain law is set up for; it keeps a sum of decibels finite when a
// ratio below 1 meets an enormous side-chain level.
constexpr double ceilingDb = 100.0;

// The detectors' most common answer, 0 dB below the knee, needs no logarithm.
double measuredGainDb (double linear) noexcept
{
    return linear == 1.0 ? 0.0 : std::min (ceilingDb, dynamics::levelDb (linear));
}

float displayDb (float linear) noexcept
{
    return linear > 0.0f ? juce::jmax ((float) floorDb, 20.0f * std::log10 (linear)) : (float) floorDb;
}

float dbToGain (double db) noexcept
{
    return db > floorDb ? (float) std::pow (10.0, db / 20.0) : 0.0f;
}
} // namespace

SubProcessor::SubProcessor()
{
    for (size_t i = 0; i < parameterValues.size(); ++i)
        parameterValues[i].store (defaultValues[i]);
}

template <typename Setter>
void SubProcessor::setDetectors (Setter&& setter) noexcept
{
    for (auto& detector : detectors)
    {
        setter (detector);
        detector.update();
    }
}

void SubProcessor::setParameter (int slot, float newValue)
{
    if (slot < 0 || slot >= numSlots)
        return;

    parameterValues[(size_t) slot].store (newValue, std::memory_order_relaxed);
    const double v = newValue;

    switch (slot)
    {
        case onSlot:               bandFilter.setBypassed (newValue == 0.0f); break;
        case frequencySlot:        bandFilter.setFrequency (newValue, newValue); break;
        case qSlot:                bandFilter.setQ (newValue, newValue); break;
        case gainSlot:
        {
            const auto g = newValue > -100.0f ? std::pow (10.0f, newValue / 20.0f) : 0.0f;
            bandFilter.setGain (g, g);
            break;
        }
        case thresholdSlot:        setDetectors ([v] (DynamicsUnit& d) { d.thresholdDb = v; }); break;
        case attackSlot:           setDetectors ([v] (DynamicsUnit& d) { d.attackMs = v; }); break;
        case releaseSlot:          setDetectors ([v] (DynamicsUnit& d) { d.releaseMs = v; }); break;
        case ratioSlot:            setDetectors ([v] (DynamicsUnit& d) { d.ratio = v > 0.0 ? v : 1.0; }); break;
        case kneeSlot:             setDetectors ([v] (DynamicsUnit& d) { d.kneeDb = v; }); break;
        case sideChainLowPassSlot: sidechainLowPass.setFrequency (newValue, newValue); break;
        case sideChainHighPassSlot: sidechainHighPass.setFrequency (newValue, newValue); break;
        default:                   break; // direction and solo are read by process
    }
}

void SubProcessor::prepare (const juce::dsp::ProcessSpec& newSpec)
{
    spec = newSpec;
    bandFilter.prepare (spec);

    for (auto* filter : { &sidechainLowPass, &sidechainHighPass })
    {
        filter->prepare (spec);
        filter->setQ (0.707f, 0.707f);
    }

    bandGainMeter.setReleaseTime (600.0f);
    bandGainMeter.setHoldTime (10.0f);
    bandGainMeter.prepare (spec);

    for (auto& detector : detectors)
        detector.prepare (spec);

    // A new stream starts from no gain change rather than from the last one's average.
    averageGainDb = { { 0.0, 0.0 } };
}

//==================================================================================================
void SubProcessor::filterAndMeasureSideChain (juce::AudioBuffer<double>& sideChain) noexcept
{
    const auto n = sideChain.getNumSamples();
    const auto channels = sideChain.getNumChannels();
    const auto* left = channels > 0 ? sideChain.getReadPointer (0) : nullptr;
    const auto* right = channels == 2 ? sideChain.getReadPointer (1) : nullptr;
    double sums[2] = { 0.0, 0.0 };

    // Each side-chain sample is measured as it leaves the filters.
    DualBiquadFilter::processInSeries (sidechainLowPass, sidechainHighPass, sideChain, [&] (int i)
    {
        if (left == nullptr)
            return;

        sums[0] += measuredGainDb (detectors[0].computeGain (left[i]));

        if (right != nullptr)
            sums[1] += measuredGainDb (detectors[1].computeGain (right[i]));
    });

    // The previous average weighs as one more sample, so a channel that is not measured decays to 0.
    for (size_t ch = 0; ch < 2; ++ch)
        averageGainDb[ch] = (sums[ch] + averageGainDb[ch]) / (double) (n + 1);
}

void SubProcessor::pushBandGain (const juce::AudioBuffer<double>& main) noexcept
{
    const auto left = displayDb (bandFilter.getGain (0));

    if (spec.numChannels == 1)
    {
        bandGainMeter.pushValue (left);
    }
    else if (spec.numChannels == 2)
    {
        // A silent right channel (a mono source on a stereo track) would pull the reading halfway
        // towards a gain nobody hears.
        const bool rightCarriesSignal = main.getNumChannels() > 1 && main.getNumSamples() > 0
                                        && main.getMagnitude (1, 0, main.getNumSamples()) > 0.0;

        bandGainMeter.pushValue (rightCarriesSignal ? (left + displayDb (bandFilter.getGain (1))) / 2.0f : left);
    }
}

void SubProcessor::setDynamicGains() noexcept
{
    const double staticDb = value (gainSlot);
    const double sign = value (directionSlot) == 1.0f ? 1.0 : -1.0;

    bandFilter.setGain (dbToGain (staticDb + sign * averageGainDb[0]), dbToGain (staticDb + sign * averageGainDb[1]));
}

void SubProcessor::process (juce::AudioBuffer<double>& main, juce::AudioBuffer<double>& sideChain) noexcept
{
    filterAndMeasureSideChain (sideChain);
    pushBandGain (main);
    setDynamicGains();

    bandFilter.process (main);

    if (value (soloSlot) != 0.0f)
    {
        const auto channels = juce::jmin (main.getNumChannels(), sideChain.getNumChannels());
        const auto samples = juce::jmin (main.getNumSamples(), sideChain.getNumSamples());

        for (int ch = 0; ch < channels; ++ch)
            main.copyFrom (ch, 0, sideChain, ch, 0, samples);
    }
}

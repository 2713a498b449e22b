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
    return db > floorDb ? dynamics::floatGainOfDb (db) : 0.0f;
}

// The band filter's gain for the gain slot's value alone.
float staticGain (float db) noexcept
{
    return db > -100.0f ? std::pow (10.0f, db / 20.0f) : 0.0f;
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
    setter (detectors[0]);
    setter (detectors[1]);
    detectors[0].update();
    detectors[1].updateLike (detectors[0]);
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
        case gainSlot:             deferStaticGain (newValue); break;
        case thresholdSlot:        setDetectors ([v] (DynamicsUnit& d) { d.thresholdDb = v; }); break;
        case attackSlot:           setDetectors ([v] (DynamicsUnit& d) { d.attackMs = v; }); break;
        case releaseSlot:          setDetectors ([v] (DynamicsUnit& d) { d.releaseMs = v; }); break;
        // The ratio is read per sample; nothing the detectors compute in update depends on it.
        case ratioSlot:
            for (auto& d : detectors)
                d.ratio = v > 0.0 ? v : 1.0;
            break;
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

    // The filter's preparation has dropped every gain target, a deferred one too.
    staticGainDeferred = false;
}

// The gain slot's own gain is replaced by setDynamicGains before any block is filtered, so it is
// given to the band filter only where it would leave a trace: when the dynamic gains leave a target
// as it is (a glide given the slot's gain in between would have restarted). The level analysis gives
// the slot a new value every block, and this spares its power and retargeting. A second value before
// the next block sends the first one on at once, so that the filter sees every value in order.
void SubProcessor::deferStaticGain (float db) noexcept
{
    giveDeferredStaticGain();
    deferredStaticGainDb = db;
    staticGainDeferred = true;
}

void SubProcessor::giveDeferredStaticGain() noexcept
{
    if (! staticGainDeferred)
        return;

    staticGainDeferred = false;
    const auto g = staticGain (deferredStaticGainDb);
    bandFilter.setGain (g, g);
}

//==================================================================================================
void SubProcessor::filterAndMeasureSideChain (juce::AudioBuffer<double>& sideChain) noexcept
{
    const bool runLowPass = sidechainLowPass.beginBlock (sideChain);
    const bool runHighPass = sidechainHighPass.beginBlock (sideChain);
    filterAndMeasureStartedSideChain (sideChain, runLowPass, runHighPass);
}

void SubProcessor::filterAndMeasureStartedSideChain (juce::AudioBuffer<double>& sideChain, bool runLowPass, bool runHighPass) noexcept
{
    sideChain.setNotClear();
    const auto channels = sideChain.getNumChannels();
    const auto* left = channels > 0 ? sideChain.getReadPointer (0) : nullptr;
    const auto* right = channels == 2 ? sideChain.getReadPointer (1) : nullptr;
    double sums[2] = { 0.0, 0.0 };

    // Each side-chain sample is measured as it leaves the filters.
    DualBiquadFilter::filterInSeries (sidechainLowPass, runLowPass, sidechainHighPass, runHighPass, sideChain, [&] (int i)
    {
        if (left == nullptr)
            return;

        sums[0] += measuredGainDb (detectors[0].computeGain (left[i]));

        if (right != nullptr)
            sums[1] += measuredGainDb (detectors[1].computeGain (right[i]));
    });

    finishSideChain (sums, sideChain.getNumSamples());
}

void SubProcessor::finishSideChain (const double (&sums)[2], int numSamples) noexcept
{
    sidechainLowPass.endBlock();
    sidechainHighPass.endBlock();

    // The previous average weighs as one more sample, so a channel that is not measured decays to 0.
    for (size_t ch = 0; ch < 2; ++ch)
        averageGainDb[ch] = (sums[ch] + averageGainDb[ch]) / (double) (numSamples + 1);
}

// What filterAndMeasureSideChain adds to each channel's sum for the detectors' followed states.
__m128d SubProcessor::measuredGainsDb (__m128d followed) noexcept
{
    const auto left = measuredGainDb (detectors[0].gainOfFollowed (_mm_cvtsd_f64 (followed)));
    const auto right = measuredGainDb (detectors[1].gainOfFollowed (_mm_cvtsd_f64 (_mm_unpackhi_pd (followed, followed))));
    return _mm_set_pd (right, left);
}

bool SubProcessor::rightCarriesSignal (const juce::AudioBuffer<double>& main) noexcept
{
    return main.getNumChannels() > 1 && main.getNumSamples() > 0 && main.getMagnitude (1, 0, main.getNumSamples()) > 0.0;
}

// The gains are the band filter's before this block's setDynamicGains.
void SubProcessor::pushBandGain (float leftGain, float rightGain, bool rightInputCarriesSignal) noexcept
{
    const auto left = leftGainDb.of (leftGain, displayDb);

    if (spec.numChannels == 1)
    {
        bandGainMeter.pushValue (left);
    }
    else if (spec.numChannels == 2)
    {
        // A silent right channel (a mono source on a stereo track) would pull the reading halfway
        // towards a gain nobody hears.
        const auto right = rightGain == leftGain ? left : displayDb (rightGain);
        bandGainMeter.pushValue (rightInputCarriesSignal ? (left + right) / 2.0f : left);
    }
}

void SubProcessor::setDynamicGains() noexcept
{
    const double staticDb = value (gainSlot);
    const double sign = value (directionSlot) == 1.0f ? 1.0 : -1.0;

    const auto leftDb = staticDb + sign * averageGainDb[0];
    const auto rightDb = staticDb + sign * averageGainDb[1];
    const auto left = leftGain.of (leftDb, dbToGain);

    // Both channels often measure the same (0 dB below the knee): one power serves both.
    const auto right = rightDb == leftDb ? left : dbToGain (rightDb);

    if (bandFilter.replacesGainTargets (left, right))
        staticGainDeferred = false;
    else
        giveDeferredStaticGain();

    bandFilter.setGain (left, right);
}

void SubProcessor::process (juce::AudioBuffer<double>& main, juce::AudioBuffer<double>& sideChain) noexcept
{
    filterAndMeasureSideChain (sideChain);
    filterMain (main, sideChain);
}

void SubProcessor::filterMain (juce::AudioBuffer<double>& main, const juce::AudioBuffer<double>& sideChain) noexcept
{
    pushBandGain (bandFilter.getGain (0), bandFilter.getGain (1), spec.numChannels == 2 && rightCarriesSignal (main));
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

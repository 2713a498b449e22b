#include "dsp/WowFlutterUnit.h"

#include <algorithm>
#include <cmath>

namespace
{
// Percent 17 of the delay lines' glide (a coefficient of 0.0008317 per sample): the delay follows
// the oscillator closely at flutter rates and rounds off the steps between blocks.
constexpr float delaySmoothingPercent = 17.0f;
constexpr double delayCapacitySeconds = 0.2;
constexpr double amountRampSeconds = 0.05;
} // namespace

WowFlutterUnit::WowFlutterUnit()
{
    mixer.setMixingRule (juce::dsp::DryWetMixingRule::linear);
}

void WowFlutterUnit::setDepthPercent (float percent)
{
    if (! std::isfinite (percent))
        return;

    depthPercent = percent;
    updateModulation();
}

void WowFlutterUnit::setRatePercent (float percent)
{
    if (! std::isfinite (percent))
        return;

    ratePercent = percent;
    updateModulation();
}

void WowFlutterUnit::setBypassed (bool shouldBeBypassed)
{
    bypassed = shouldBeBypassed;
    update();
    updateModulation();
}

void WowFlutterUnit::setMix (double wetShare)
{
    if (! std::isfinite (wetShare))
        return;

    mix = wetShare;
    update();
}

void WowFlutterUnit::enableFlange()
{
    flangeRanges = true;
    updateModulation();
}

void WowFlutterUnit::prepare (const juce::dsp::ProcessSpec& newSpec)
{
    spec = { newSpec.sampleRate > 0.0 ? newSpec.sampleRate : 44100.0,
             juce::jmax ((juce::uint32) 1, newSpec.maximumBlockSize),
             newSpec.numChannels };

    for (auto& line : delayLines)
        line.prepare (spec, delayCapacitySeconds);

    // The blend serves exactly the modulated channels, whatever the host's channel count.
    mixer.prepare (spec.sampleRate);
    dryBuffer.setSize (modulatedChannels, (int) spec.maximumBlockSize);
    lfo.prepare (spec.sampleRate);
    lfoValues.assign (spec.maximumBlockSize, 0.0);
    delaysMs.assign (spec.maximumBlockSize, 0.0f);

    update();
    reset();

    for (auto& line : delayLines)
        line.setSmoothing (delaySmoothingPercent);

    centreDelayMs = 1.1;
    update();
    mix = 1.0;
    update();
    updateModulation();

    // The swing starts at the centre rather than gliding there from wherever the delay stood, so
    // the pitch holds and the reported latency is met from the first sample.
    for (auto& line : delayLines)
        line.jumpToMs ((float) centreDelayMs);
}

void WowFlutterUnit::reset()
{
    for (auto& line : delayLines)
        line.clear();

    lfo.setFrequency (lfo.getFrequency(), true);
    mixer.reset();
    lfoAmountSmoother.reset ((int) std::floor (amountRampSeconds * spec.sampleRate));
    lfoAmountSmoother.setCurrentAndTargetValue (lfoAmount);
}

void WowFlutterUnit::update()
{
    if (bypassed)
    {
        lfo.setFrequency (0.0);
        lfoAmountSmoother.setTargetValue (0.0);
        mixer.setWetMixProportion (0.0);

        for (auto& line : delayLines)
            line.setDelayMs (0.0f);

        return;
    }

    // Frequencies below 0 or above Nyquist mean nothing to a modulator, and the oscillator's phase
    // can neither run backwards nor wrap an enormous step.
    lfo.setFrequency (juce::jlimit (0.0, spec.sampleRate / 2.0, lfoFrequency));
    lfoAmountSmoother.setTargetValue (lfoAmount);
    mixer.setWetMixProportion (juce::jlimit (0.0, 1.0, mix));

    for (auto& line : delayLines)
        line.setDelayMs ((float) centreDelayMs);
}

void WowFlutterUnit::updateModulation()
{
    const double rateMax = flangeRanges ? flangeRateMaxHz : rateMaxHz;
    const double amountTop = flangeRanges ? flangeAmountMax : amountMax;

    lfoFrequency = rateMinHz + (rateMax - rateMinHz) * ratePercent / 100.0;
    lfoAmount = amountMin + (amountTop - amountMin) * depthPercent / 100.0;
    update();
}

void WowFlutterUnit::processCore (juce::AudioBuffer<double>& buffer) noexcept
{
    const auto capacity = lfoValues.size();
    const auto channels = (size_t) juce::jmin (buffer.getNumChannels(), modulatedChannels);

    if (capacity == 0 || channels == 0)
        return;

    auto block = juce::dsp::AudioBlock<double> (buffer).getSubsetChannelBlock (0, channels);
    const auto length = block.getNumSamples();

    for (size_t start = 0; start < length; start += capacity)
        processRun (block.getSubBlock (start, juce::jmin (capacity, length - start)));
}

void WowFlutterUnit::processRun (juce::dsp::AudioBlock<double> block) noexcept
{
    const auto n = block.getNumSamples();

    lfoAmountSmoother.skip ((int) n);
    const auto amount = (float) lfoAmountSmoother.getCurrentValue();

    const auto channels = (int) block.getNumChannels();
    const auto* m = lfoValues.data();
    lfo.process (lfoValues.data(), n);

    for (size_t k = 0; k < n; ++k)
    {
        const auto swingMs = (float) (centreDelayMs * (m[k] * (double) amount));
        delaysMs[k] = (float) (swingMs + centreDelayMs);
    }

    double* wet[modulatedChannels] {};

    for (int ch = 0; ch < channels; ++ch)
        wet[ch] = block.getChannelPointer ((size_t) ch);

    // Steady volumes blend each sample as the lines replace it; moving ones need the dry block kept.
    if (mixer.isSteady())
    {
        runLines (wet, channels, n, mixer.getSteadyVolumes());
        return;
    }

    for (int ch = 0; ch < channels; ++ch)
        std::copy_n (wet[ch], n, dryBuffer.getWritePointer (ch));

    runLines (wet, channels, n, ModDelayLine::LineOutput {});
    mixer.mix (dryBuffer.getArrayOfReadPointers(), wet, channels, (int) n);
}

template <typename Output>
void WowFlutterUnit::runLines (double* const* wet, int channels, size_t n, Output out) noexcept
{
    if (channels == 2)
        ModDelayLine::processRunPair (delayLines[0], delayLines[1], wet[0], wet[1], delaysMs.data(), n, out);
    else
        delayLines[0].processRun (wet[0], delaysMs.data(), n, out);
}

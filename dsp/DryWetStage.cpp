#include "dsp/DryWetStage.h"

#include <cmath>

DryWetStage::DryWetStage()
{
    storedBuffer.clear();

    // The mixer is usable before the owner prepares it: the default rate and the stored buffer's
    // shape.
    mixer.prepare ({ 44100.0, 4096, 2 });
    mixerChannels = 2;
    mixerBlockSize = 4096;
}

void DryWetStage::prepare (const juce::dsp::ProcessSpec& spec)
{
    storedBuffer.setSize ((int) spec.numChannels, (int) spec.maximumBlockSize);
    storedBuffer.clear();

    // The mixer cannot be prepared for no channels, no samples or no rate.
    const auto rate = spec.sampleRate > 0.0 && std::isfinite (spec.sampleRate) ? spec.sampleRate : 44100.0;
    mixerChannels = juce::jmax (1, (int) spec.numChannels);
    mixerBlockSize = juce::jmax (1, (int) spec.maximumBlockSize);

    mixer.reset();
    mixer.prepare ({ rate, (juce::uint32) mixerBlockSize, (juce::uint32) mixerChannels });
}

void DryWetStage::setMixingRule (int rule)
{
    using Rule = juce::dsp::DryWetMixingRule;

    if (rule >= (int) Rule::linear && rule <= (int) Rule::squareRoot4p5dB)
        mixer.setMixingRule (static_cast<Rule> (rule));
}

void DryWetStage::setWetAmount (float x)
{
    if (std::isfinite (x))
        mixer.setWetMixProportion (juce::jlimit (0.0, 1.0, 1.0 - (double) x));
}

void DryWetStage::mix (juce::AudioBuffer<double>& dryBlock)
{
    dryBlock.setNotClear();
    storedBuffer.setNotClear();

    // Within the contract both buffers have the same shape, within the prepared one. Outside it
    // only the common channels that the mixer has are mixed, in runs that fit its buffers.
    const auto numChannels = (size_t) juce::jmin (dryBlock.getNumChannels(), storedBuffer.getNumChannels(), mixerChannels);
    const auto numSamples = (size_t) juce::jmin (dryBlock.getNumSamples(), storedBuffer.getNumSamples());

    if (numChannels > 0)
    {
        const auto dry = juce::dsp::AudioBlock<const double> (dryBlock).getSubsetChannelBlock (0, numChannels);
        const auto wet = juce::dsp::AudioBlock<double> (storedBuffer).getSubsetChannelBlock (0, numChannels);

        for (size_t start = 0; start < numSamples; start += (size_t) mixerBlockSize)
        {
            const auto length = juce::jmin (numSamples - start, (size_t) mixerBlockSize);
            mixer.pushDrySamples (dry.getSubBlock (start, length));
            mixer.mixWetSamples (wet.getSubBlock (start, length));
        }
    }

    if (dryBlock.getNumChannels() != storedBuffer.getNumChannels()
        || dryBlock.getNumSamples() != storedBuffer.getNumSamples())
        dryBlock.setSize (storedBuffer.getNumChannels(), storedBuffer.getNumSamples(), false, false, true);

    for (int ch = 0; ch < storedBuffer.getNumChannels(); ++ch)
        dryBlock.copyFrom (ch, 0, storedBuffer, ch, 0, storedBuffer.getNumSamples());
}

std::unique_ptr<DryWetStage> makeDryWetStage()
{
    return std::make_unique<DryWetStage>();
}

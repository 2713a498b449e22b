/*
 * The wet block waits in storedBuffer until mix blends it with the dry block and leaves the result
 * in the dry one, while mixInto works on two blocks of the caller's. Both hand the arithmetic to
 * the blend, and neither blends more channels than prepare was given.
 */
#include "dsp/DryWetStage.h"

#include <cmath>

DryWetStage::DryWetStage()
{
    // A new buffer's samples are undefined until cleared, so a mix before the first copy into it
    // would otherwise blend in garbage.
    storedBuffer.clear();
}

void DryWetStage::prepare (const juce::dsp::ProcessSpec& spec)
{
    storedBuffer.setSize ((int) spec.numChannels, (int) spec.maximumBlockSize);
    storedBuffer.clear();

    // The ramp length is computed from the rate, so a zero, negative or non-finite one is replaced
    // by 44100.
    const auto rate = spec.sampleRate > 0.0 && std::isfinite (spec.sampleRate) ? spec.sampleRate : 44100.0;
    mixerChannels = juce::jmax (1, (int) spec.numChannels);
    blend.prepare (rate);
}

void DryWetStage::setMixingRule (int rule)
{
    using Rule = juce::dsp::DryWetMixingRule;

    // The range test precedes the cast and relies on linear and squareRoot4p5dB being the first
    // and last of the framework's rules.
    if (rule >= (int) Rule::linear && rule <= (int) Rule::squareRoot4p5dB)
        blend.setMixingRule (static_cast<Rule> (rule));
}

void DryWetStage::setWetAmount (float x)
{
    // A non-finite amount leaves the last proportion in force, as clamping would not remove a NaN.
    // An x of 0.3 gives a wet proportion of 0.7.
    if (std::isfinite (x))
        blend.setWetMixProportion (juce::jlimit (0.0, 1.0, 1.0 - (double) x));
}

void DryWetStage::mixInto (const juce::AudioBuffer<double>& dry, juce::AudioBuffer<double>& wet) noexcept
{
    wet.setNotClear();

    const auto numChannels = juce::jmin (dry.getNumChannels(), wet.getNumChannels(), mixerChannels);
    const auto numSamples = juce::jmin (dry.getNumSamples(), wet.getNumSamples());

    blend.mix (dry.getArrayOfReadPointers(), wet.getArrayOfWritePointers(), numChannels, numSamples);
}

void DryWetStage::mix (juce::AudioBuffer<double>& dryBlock)
{
    // The framework skips work such as gains on a buffer still flagged as clear, so the flag must
    // go before samples are written through raw pointers.
    dryBlock.setNotClear();

    // A dry block of the stored block's shape, as owners give, takes the blend directly instead of
    // by way of the stored block and a copy back.
    if (dryBlock.getNumChannels() == storedBuffer.getNumChannels()
        && dryBlock.getNumSamples() == storedBuffer.getNumSamples())
    {
        const auto numChannels = juce::jmin (dryBlock.getNumChannels(), mixerChannels);
        blend.mix (dryBlock.getArrayOfReadPointers(), storedBuffer.getArrayOfReadPointers(), dryBlock.getArrayOfWritePointers(),
                   numChannels, dryBlock.getNumSamples());

        // Channels beyond the prepared count take the processed signal unblended, which matches
        // what the path through mixInto gives them.
        for (int ch = numChannels; ch < storedBuffer.getNumChannels(); ++ch)
            dryBlock.copyFrom (ch, 0, storedBuffer, ch, 0, storedBuffer.getNumSamples());

        return;
    }

    // The blend has to come before the resize below, which does not preserve the dry samples.
    mixInto (dryBlock, storedBuffer);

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

/*
 * Lends the caller a block at a raised rate and brings it back. raise fills memory owned here,
 * either the chosen oversampler's inner buffer or resampleBuffer, and returns a view into it; the
 * caller changes the samples in place, and lower filters that same memory down into the block. So
 * lower has to follow its raise with the same path, before another raise overwrites the memory.
 */
#include "dsp/RateConverter.h"

#include <algorithm>

RateConverter::RateConverter()
{
    makeResampler (resampler);
    // Set before prepare, which sizes the buffers from the ratio.
    resampler->setRatio (2.0f);
    prepare (spec);
}

void RateConverter::buildOversamplers (int numChannels)
{
    using Oversampling = juce::dsp::Oversampling<double>;

    // k counts doubling stages, so the four run at 1, 2, 4 and 8 times the rate.
    for (size_t k = 0; k < numOversamplers; ++k)
        oversamplers[k] = std::make_unique<Oversampling> ((size_t) numChannels, k, Oversampling::filterHalfBandFIREquiripple, true, false);

    oversamplerChannels = numChannels;
}

void RateConverter::prepare (const juce::dsp::ProcessSpec& newSpec)
{
    // The framework's converters need at least one channel and one sample.
    spec = { newSpec.sampleRate, std::max (1u, newSpec.maximumBlockSize), std::max (1u, newSpec.numChannels) };
    const auto numChannels = (int) spec.numChannels;

    // The count starts at 0 and spec has at least one channel, so the constructor's call builds
    // them.
    if (numChannels != oversamplerChannels)
        buildOversamplers (numChannels);

    for (auto& oversampler : oversamplers)
        oversampler->initProcessing (spec.maximumBlockSize);

    resampler->prepare (spec);
    resampleBuffer.setSize (numChannels, (int) spec.maximumBlockSize * resampler->getRatio());
}

void RateConverter::reset() noexcept
{
    for (auto& oversampler : oversamplers)
        oversampler->reset();

    resampler->reset();
}

juce::dsp::Oversampling<double>& RateConverter::oversamplerFor (RatePath path) const noexcept
{
    // Stage counts outside 0 to 3 take the nearest: 5 gives the eightfold one.
    return *oversamplers[(size_t) juce::jlimit (0, (int) numOversamplers - 1, path.stages)];
}

int RateConverter::getLatencySamples (RatePath path) const noexcept
{
    // The cast drops the fraction: 60.7 samples would count as 60.
    return path.resampler ? resamplerLatency : (int) oversamplerFor (path).getLatencyInSamples();
}

size_t RateConverter::fittedChannels (const juce::AudioBuffer<double>& block) const noexcept
{
    return std::min ((size_t) block.getNumChannels(), (size_t) spec.numChannels);
}

size_t RateConverter::fittedSamples (const juce::AudioBuffer<double>& block) const noexcept
{
    return std::min ((size_t) block.getNumSamples(), (size_t) spec.maximumBlockSize);
}

juce::dsp::AudioBlock<double> RateConverter::raise (const juce::AudioBuffer<double>& block, RatePath path) noexcept
{
    const auto numChannels = fittedChannels (block);

    if (! path.resampler)
    {
        // The framework hands back all of its channels, whatever the block had.
        return oversamplerFor (path)
            .processSamplesUp (juce::dsp::AudioBlock<const double> (block.getArrayOfReadPointers(), numChannels, fittedSamples (block)))
            .getSubsetChannelBlock (0, numChannels);
    }

    resampler->process (block, resampleBuffer);
    // process has set the buffer to this block's length: 100 samples give a view of 200.
    return juce::dsp::AudioBlock<double> (resampleBuffer).getSubsetChannelBlock (0, numChannels);
}

void RateConverter::lower (juce::AudioBuffer<double>& block, RatePath path) noexcept
{
    if (path.resampler)
    {
        resampler->restore (block, resampleBuffer);
        return;
    }

    juce::dsp::AudioBlock<double> output (block.getArrayOfWritePointers(), fittedChannels (block), fittedSamples (block));
    oversamplerFor (path).processSamplesDown (output);
}

/*
 * Holds and decimates with one interpolator and one FIR per channel. process copies the block to
 * single precision, stretches it into holdBuffer and widens that into the caller's buffer; restore
 * runs the caller's altered buffer through the FIRs. Both carry state from block to block, so
 * blocks must come in order, and prepare is what turns a new ratio into buffer sizes and filter
 * factors.
 */
#include "dsp/Resampler.h"

#include "dsp/DynamicsMath.h"

#include <algorithm>
#include <limits>

Resampler::Resampler()
{
    prepare (spec);
}

void makeResampler (std::unique_ptr<Resampler>& out)
{
    out = std::make_unique<Resampler>();
}

void Resampler::setRatio (float r)
{
    ratio = r >= 1.0f ? std::min (r, 16.0f) : 1.0f;
    // The hold's step through its input per output sample: at ratio 2 it moves on by 0.5, so each
    // sample is used twice.
    inverseRatio = 1.0f / ratio;
}

void Resampler::prepare (const juce::dsp::ProcessSpec& s)
{
    spec = { dynamics::usableSampleRate (s.sampleRate, spec.sampleRate), s.maximumBlockSize, s.numChannels };
    const auto numChannels = (int) s.numChannels;
    const auto maxInput = (int) s.maximumBlockSize;

    // Cleared first, since resize alone would keep the old hold states.
    interpolators.clear();
    interpolators.resize ((size_t) numChannels);

    holdBuffer.setSize (numChannels, (int) ((float) maxInput * ratio));
    holdBuffer.clear();
    narrowInput.setSize (numChannels, maxInput);

    filters.assign ((size_t) numChannels, {});

    // At 44100 Hz the cutoff is 0.43 x 44100 = 18963 Hz, below the 22050 Hz that the base rate can
    // carry.
    for (auto& filter : filters)
        filter.design (spec.sampleRate, cutoffFraction * spec.sampleRate, getRatio(), firOrder);
}

void Resampler::reset() noexcept
{
    for (auto& interpolator : interpolators)
        interpolator.reset();

    for (auto& filter : filters)
        filter.reset();
}

void Resampler::process (const juce::AudioBuffer<double>& in, juce::AudioBuffer<double>& out) noexcept
{
    constexpr double floatMax = std::numeric_limits<float>::max();

    const int numInput = std::min (in.getNumSamples(), narrowInput.getNumSamples());
    const int numOutput = std::min ((int) ((float) numInput * ratio), holdBuffer.getNumSamples());
    const int numChannels = std::min (in.getNumChannels(), (int) interpolators.size());

    // Only the block's length is read back: the hold writes all of it for the channels it is given,
    // and the others come out silent.
    for (int c = numChannels; c < holdBuffer.getNumChannels(); ++c)
        juce::FloatVectorOperations::clear (holdBuffer.getWritePointer (c), numOutput);

    for (int c = 0; c < numChannels; ++c)
    {
        const auto* source = in.getReadPointer (c);
        auto* narrow = narrowInput.getWritePointer (c);

        // Converting a double beyond the float range is undefined in C++, hence the limit before
        // the cast.
        for (int i = 0; i < numInput; ++i)
            narrow[i] = (float) juce::jlimit (-floatMax, floatMax, source[i]);

        // Given the available input, the hold never reads past it whatever the ratio's rounding.
        interpolators[(size_t) c].process ((double) inverseRatio, narrow, holdBuffer.getWritePointer (c), numOutput, numInput, 0);
    }

    out.setSize (holdBuffer.getNumChannels(), numOutput, false, false, true);

    for (int c = 0; c < holdBuffer.getNumChannels(); ++c)
    {
        const auto* held = holdBuffer.getReadPointer (c);
        auto* wide = out.getWritePointer (c);

        for (int i = 0; i < numOutput; ++i)
            wide[i] = (double) held[i];
    }
}

void Resampler::restore (juce::AudioBuffer<double>& target, const juce::AudioBuffer<double>& upsampled) noexcept
{
    const int numChannels = std::min ({ target.getNumChannels(), upsampled.getNumChannels(), (int) filters.size() });

    for (int c = 0; c < numChannels; ++c)
    {
        auto& filter = filters[(size_t) c];
        // A target of 600 samples with 1024 raised ones at factor 2 gets min (600, 512) = 512; its
        // last 88 stay as they were.
        const int count = std::min (target.getNumSamples(), upsampled.getNumSamples() / filter.getFactor());
        filter.process (upsampled.getReadPointer (c), target.getWritePointer (c), count);
    }
}

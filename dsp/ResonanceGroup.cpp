#include "dsp/ResonanceGroup.h"

namespace
{
constexpr float peakQLow = 0.84945f;
constexpr float peakQHigh = 2.002f;

void tune (DualBiquadFilter& filter, float frequency, float q, float gain)
{
    filter.setFrequency (frequency, -1.0f);
    filter.setQ (q, -1.0f);
    filter.setGain (gain, -1.0f);
}
} // namespace

ResonanceGroup::ResonanceGroup (int shelfType, float q) : shelf (shelfType), shelfQ (q) {}

void ResonanceGroup::prepare (const juce::dsp::ProcessSpec& spec)
{
    for (auto* filter : { &shelf, &firstPeak, &secondPeak })
        filter->prepare (spec);
}

void ResonanceGroup::retune (float a, float f)
{
    tune (shelf, f, shelfQ, 1.0f + a);
    tune (firstPeak, f, peakQLow + (peakQHigh - peakQLow) * a / 1.2f, (float) (1.0 - a * 0.6 / 1.2));

    // The first peak's new Q is only a glide target yet, so this doubles the Q it had before.
    tune (secondPeak, f, 2.0f * firstPeak.getQ (0), (float) (1.0 + a * 0.2 / 1.2));
}

void ResonanceGroup::setDrift (double offset)
{
    for (auto* filter : { &shelf, &firstPeak, &secondPeak })
    {
        filter->setFrequencyModulation (offset, offset);
        filter->setQModulation (offset, offset);
        filter->setGainModulation (offset, offset);
    }
}

void ResonanceGroup::process (juce::AudioBuffer<double>& target, const juce::AudioBuffer<double>& band, float amount,
                              float mode) noexcept
{
    if (mode == (float) peakPairMode)
    {
        DualBiquadFilter::processInSeries (firstPeak, secondPeak, target);
    }
    else if (mode == (float) bandMode)
    {
        for (int c = 0; c < juce::jmin (target.getNumChannels(), band.getNumChannels()); ++c)
            target.addFrom (c, 0, band, c, 0, juce::jmin (target.getNumSamples(), band.getNumSamples()), (double) amount);
    }
    else if (mode == (float) shelfMode)
    {
        shelf.process (target);
    }
}

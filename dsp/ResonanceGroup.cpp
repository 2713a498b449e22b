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

forcedinline void addBand (juce::AudioBuffer<double>& target, const juce::AudioBuffer<double>& band, float amount) noexcept
{
    for (int c = 0; c < juce::jmin (target.getNumChannels(), band.getNumChannels()); ++c)
        target.addFrom (c, 0, band, c, 0, juce::jmin (target.getNumSamples(), band.getNumSamples()), (double) amount);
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
        addBand (target, band, amount);
    }
    else if (mode == (float) shelfMode)
    {
        shelf.process (target);
    }
}

void ResonanceGroup::processTogether (ResonanceGroup* groups, const Work* work, size_t count) noexcept
{
    // Filters are taken two at a time in their order on one target, both in one pass: the sections
    // of two filters fit the registers, those of more spill and run slower than pairs in turn. A
    // filter waits for the next one; one on another target, a band added to its own, or the end lets
    // it run on its own.
    DualBiquadFilter* waiting = nullptr;
    juce::AudioBuffer<double>* waitingTarget = nullptr;

    const auto runWaiting = [&]
    {
        if (waiting != nullptr)
            waiting->process (*waitingTarget);

        waiting = nullptr;
    };

    const auto run = [&] (DualBiquadFilter& filter, juce::AudioBuffer<double>& target)
    {
        if (waiting != nullptr && waitingTarget == &target)
        {
            DualBiquadFilter::processInSeries (*waiting, filter, target);
            waiting = nullptr;
            return;
        }

        runWaiting();
        waiting = &filter;
        waitingTarget = &target;
    };

    for (size_t k = 0; k < juce::jmin (count, maxGroupsTogether); ++k)
    {
        auto& group = groups[k];
        const auto& w = work[k];

        if (w.target == nullptr)
            continue;

        if (w.mode == (float) peakPairMode)
        {
            run (group.firstPeak, *w.target);
            run (group.secondPeak, *w.target);
        }
        else if (w.mode == (float) bandMode)
        {
            if (waitingTarget == w.target)
                runWaiting();

            addBand (*w.target, *w.band, w.amount);
        }
        else if (w.mode == (float) shelfMode)
        {
            run (group.shelf, *w.target);
        }
    }

    runWaiting();
}

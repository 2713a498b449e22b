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

void addBand (juce::AudioBuffer<double>& target, const juce::AudioBuffer<double>& band, float amount) noexcept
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
    // Each target's filters are taken two at a time in their order, both in one pass: the sections
    // of two filters fit the registers, those of more spill and run slower than pairs in turn. A
    // filter waits for the next one on its target; a band added to the target, or the end, lets a
    // filter left waiting run on its own.
    struct Waiting
    {
        juce::AudioBuffer<double>* target;
        DualBiquadFilter* filter;
    };

    std::array<Waiting, maxGroupsTogether> waiting;
    size_t numTargets = 0;

    const auto waitingOn = [&] (juce::AudioBuffer<double>* target) -> Waiting&
    {
        for (size_t t = 0; t < numTargets; ++t)
            if (waiting[t].target == target)
                return waiting[t];

        waiting[numTargets] = { target, nullptr };
        return waiting[numTargets++];
    };

    const auto run = [] (Waiting& w, DualBiquadFilter& filter)
    {
        if (w.filter == nullptr)
        {
            w.filter = &filter;
            return;
        }

        DualBiquadFilter::processInSeries (*w.filter, filter, *w.target);
        w.filter = nullptr;
    };

    const auto runAlone = [] (Waiting& w)
    {
        if (w.filter != nullptr)
            w.filter->process (*w.target);

        w.filter = nullptr;
    };

    for (size_t k = 0; k < juce::jmin (count, maxGroupsTogether); ++k)
    {
        auto& group = groups[k];
        const auto& w = work[k];

        if (w.target == nullptr)
            continue;

        if (w.mode == (float) peakPairMode)
        {
            auto& onTarget = waitingOn (w.target);
            run (onTarget, group.firstPeak);
            run (onTarget, group.secondPeak);
        }
        else if (w.mode == (float) bandMode)
        {
            runAlone (waitingOn (w.target));
            addBand (*w.target, *w.band, w.amount);
        }
        else if (w.mode == (float) shelfMode)
        {
            run (waitingOn (w.target), group.shelf);
        }
    }

    for (size_t t = 0; t < numTargets; ++t)
        runAlone (waiting[t]);
}

#include "core/PluginProcessor.h"

#include "core/CrossedChannels.h"
#include "core/MeanChannelRms.h"

// The stages the processor builds itself from smaller parts: the low-frequency filter cascade, the
// crossfeed, the limiter stage and the mid/side width stage.

namespace
{
float levelDb (double x)
{
    return x > 0.0 ? juce::jmax (-100.0f, 20.0f * std::log10 ((float) x)) : -100.0f;
}

// The width stage in one pass, for a side gain that holds over the block: the mid (in single
// precision) and the side of each sample pair, the side scaled, left and right decoded; further
// channels are cleared.
template <typename ScaleSide>
void widenInOnePass (juce::AudioBuffer<double>& buffer, ScaleSide scaleSide)
{
    const auto n = buffer.getNumSamples();
    auto* left = buffer.getWritePointer (0);
    auto* right = buffer.getWritePointer (1);

    for (int i = 0; i < n; ++i)
    {
        const auto mid = (double) (float) ((left[i] + right[i]) * 0.5);
        const auto side = scaleSide ((left[i] - right[i]) * 0.5);
        left[i] = mid + side;
        right[i] = mid - side;
    }

    for (int c = 2; c < buffer.getNumChannels(); ++c)
        juce::FloatVectorOperations::clear (buffer.getWritePointer (c), n);
}
} // namespace

void PluginProcessor::updateSteppedPeakGroups (float a, float b)
{
    const auto f0 = modelShelfStep.load();
    const auto a1 = a + 1.0f;
    const auto b1 = b + 1.0f;
    const auto bias = lowBiasEffective.load();
    const auto sign = bias > 0.0f ? -1.0f : 1.0f;
    const auto depth = lowBiasOnValue.load() != 0.0f ? std::abs (bias) * 3.135f / 10.0f : 0.0f;
    const auto groupOn = modelCascadeGroupOn.load();
    const auto h = juce::jlimit (0.001f, 100.0f, groupOn * depth * sign + groupOn);

    stepGroupB->setBaseFrequency (f0 / 1.618f);
    stepGroupB->setQIndex (0);
    stepGroupB->setStep (0);
    stepGroupB->setGainOffsetDb (-h / 20.0f);

    const auto lift = 2.914f - ((f0 - 10.0f) * 0.486f / 35.0f + 1.214f);
    cascadePeak->setFrequency (a1 * f0, b1 * f0);
    cascadePeak->setGain (lift * a1, lift * b1 > 0.0f ? lift * b1 : lift * a1);
    cascadePeak->updateCoefficients();
    cascadeHighPass->setFrequency (0.2f * f0 * a1, 0.2f * f0 * b1);
    stepGroupA->setBaseFrequency (cascadePeak->isBypassed() ? 16.18f : f0 * 1.618f);
}

void PluginProcessor::processFilterModeStage (juce::AudioBuffer<double>& buffer)
{
    if (currentNumChannels < 2 || buffer.getNumChannels() < 2)
        return;

    auto& copy = crossfeedBuffer;
    copy.makeCopyOf (buffer, true);

    crossfeedSaturator->processStereoInTurn (copy.getWritePointer (0), copy.getWritePointer (1), copy.getNumSamples());

    const auto mode = modelFilterMode.load();

    if (mode == 3.0f || mode == 4.0f)
    {
        crossfeedHighPass->process (copy);
    }
    else if (mode == 5.0f)
    {
        juce::dsp::AudioBlock<double> block (copy);
        crossfeedFilter->process (juce::dsp::ProcessContextReplacing<double> (block));
    }

    // The level changes only with the filter mode.
    if (crossfeedLevelDb != crossfeedGainLevelDb)
    {
        crossfeedGainLevelDb = crossfeedLevelDb;
        crossfeedGain = juce::Decibels::decibelsToGain (crossfeedLevelDb, -100.0);
    }

    addCrossedChannels (copy, crossfeedGain, buffer);
}

// Its added signal would be the mid of a difference that has no mid part, so it adds nothing.
void PluginProcessor::processStereoStage (juce::AudioBuffer<double>&) {}

void PluginProcessor::processModelStage74 (juce::AudioBuffer<double>& buffer)
{
    const auto before = meanChannelRms (buffer);
    limiter->process (buffer);
    const auto after = meanChannelRms (buffer);
    // A block the limiter leaves as it is needs no logarithms to read no reduction.
    const auto reduction = after == before && std::isfinite (before) ? 0.0 : (double) (levelDb (before) - levelDb (after));

    limiterReductionRamp.skip (buffer.getNumSamples());

    if (limiterReductionRamp.getCurrentValue() < reduction)
        limiterReductionRamp.setCurrentAndTargetValue (reduction);
    else
        limiterReductionRamp.setTargetValue (reduction);

    limiterReduction.store (limiterReductionRamp.getCurrentValue(), std::memory_order_release);
}

void PluginProcessor::updateWidthGain()
{
    auto d = modelWidthDb.load();

    if (modelWidthFollowsLevel.load() != 0.0f)
        d += (d / 1.618f) * juce::jlimit (0.0f, 2.0f, (float) limiterReductionRamp.getCurrentValue()) * 0.5f;

    // The width rarely moves: the gain of the last one is kept.
    if (d != widthGainDb)
    {
        widthGainDb = d;
        widthGain = d <= -100.0f ? 0.0f : std::pow (10.0f, d * 0.05f);
    }

    sideGainStage->setTarget (widthGain);
}

void PluginProcessor::processWidthStage (juce::AudioBuffer<double>& buffer)
{
    if (buffer.getNumChannels() < 2)
        return;

    const auto sideGain = sideGainStage->nextBlock();

    // A cleared block has a cleared side, which the side gain leaves alone; a steady gain of 0
    // clears the side to +0 as the gain does (not to the product's signed zero or not-a-number).
    if (sideGain.steady)
    {
        const auto g = sideGain.start;

        if (buffer.hasBeenCleared() || g == 0.0)
            widenInOnePass (buffer, [] (double) { return 0.0; });
        else
            widenInOnePass (buffer, [g] (double side) { return side * g; });

        return;
    }

    const auto n = buffer.getNumSamples();
    midBuffer.setSize (1, n, false, false, true);
    sideBuffer.setSize (1, n, false, false, true);
    encodeMidSide (buffer, midBuffer.getWritePointer (0), sideBuffer.getWritePointer (0));

    if (buffer.hasBeenCleared())
        sideBuffer.clear();

    RampedGain::apply (sideBuffer, sideGain);
    decodeMidSide (midBuffer.getReadPointer (0), sideBuffer.getReadPointer (0), buffer);
}

// The mid is kept in single precision, as the stage has always rounded it.
void PluginProcessor::encodeMidSide (const juce::AudioBuffer<double>& buffer, double* mid, double* side)
{
    const auto* left = buffer.getReadPointer (0);
    const auto* right = buffer.getReadPointer (1);

    for (int i = 0; i < buffer.getNumSamples(); ++i)
    {
        mid[i] = (double) (float) ((left[i] + right[i]) * 0.5);
        side[i] = (left[i] - right[i]) * 0.5;
    }
}

// Left and right from mid and side; further channels are cleared.
void PluginProcessor::decodeMidSide (const double* mid, const double* side, juce::AudioBuffer<double>& out)
{
    const auto n = out.getNumSamples();
    auto* left = out.getWritePointer (0);
    auto* right = out.getWritePointer (1);

    for (int i = 0; i < n; ++i)
    {
        left[i] = mid[i] + side[i];
        right[i] = mid[i] - side[i];
    }

    for (int c = 2; c < out.getNumChannels(); ++c)
        juce::FloatVectorOperations::clear (out.getWritePointer (c), n);
}

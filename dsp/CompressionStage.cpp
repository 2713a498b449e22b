#include "dsp/CompressionStage.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace
{
// The framework generator's seed after `draws` more draws: its step x -> a x + 11 (mod 2^48) applied
// that many times, composed by squaring.
juce::int64 seedAfter (juce::int64 seed, int draws) noexcept
{
    std::uint64_t multiplier = 1, increment = 0;
    std::uint64_t stepMultiplier = 0x5deece66dULL, stepIncrement = 11;

    for (auto n = (unsigned) draws; n != 0; n >>= 1)
    {
        if ((n & 1) != 0)
        {
            multiplier *= stepMultiplier;
            increment = increment * stepMultiplier + stepIncrement;
        }

        stepIncrement = stepIncrement * stepMultiplier + stepIncrement;
        stepMultiplier *= stepMultiplier;
    }

    return (juce::int64) (((std::uint64_t) seed * multiplier + increment) & 0xffffffffffffULL);
}
} // namespace

CompressionStage::CompressionStage (stk::DSPHost* host)
{
    makeSaturator (cubic, host);
    makeSaturator (sine, host);
}

void CompressionStage::setCurves()
{
    cubic->setCurve (0);
    sine->setCurve (1);
}

void CompressionStage::setLowCut (float hz)
{
    cubic->setLowCut (hz);
    sine->setLowCut (hz);
}

void CompressionStage::prepare (const juce::dsp::ProcessSpec& spec)
{
    keyMean.setSize (1, (int) spec.maximumBlockSize);
    cubic->prepare (spec);
    sine->prepare (spec);
    sine->setAmount (0.01f);
    cubic->setAmount (0.01f);
    compressor->prepare (spec);
}

void CompressionStage::clearEnvelopes() noexcept
{
    std::fill (compressor->envelopes.begin(), compressor->envelopes.end(), 0.0);
}

void CompressionStage::updateAutoTimes (const juce::AudioBuffer<double>& key) noexcept
{
    const int n = key.getNumSamples();
    const int numChannels = key.getNumChannels();

    if (numChannels == 0 || n > keyMean.getNumSamples())
        return;

    // A cleared key holds zeros, so its samples are read as they lie.
    if (numChannels == 1)
    {
        compressor->updateAutoTimes (key.getReadPointer (0), n);
        return;
    }

    // The channels summed in order and then scaled, each step rounded as its own pass would round it.
    const auto* first = key.getReadPointer (0);
    const auto* second = key.getReadPointer (1);
    auto* mean = keyMean.getWritePointer (0);

    for (int i = 0; i < n; ++i)
        mean[i] = first[i] + second[i];

    for (int c = 2; c < numChannels; ++c)
    {
        const auto* further = key.getReadPointer (c);

        for (int i = 0; i < n; ++i)
            mean[i] += further[i];
    }

    const auto reciprocal = (double) (1.0f / (float) numChannels);

    for (int i = 0; i < n; ++i)
        mean[i] *= reciprocal;

    compressor->updateAutoTimes (mean, n);
}

void CompressionStage::drawSkippedJitter() noexcept
{
    if (skippedJitter > 0)
        jitterRandom.setSeed (seedAfter (jitterRandom.getSeed(), skippedJitter));

    skippedJitter = 0;
}

void CompressionStage::saturateRun (double* samples, int numSamples, int channel, const float* gainDb) noexcept
{
    // Without reduction both amounts lie at or below 0 whatever the jitter, so saturators already
    // off at 0 stay as they are (setting them to 0 changes nothing): only the jitter's draw is owed.
    auto atRest = cubic->isOffAtRest() && sine->isOffAtRest();
    int first = 0;

    if (atRest)
        while (first < numSamples && gainDb[first] >= 0.0f)
            ++first;

    skippedJitter += first;

    if (first == numSamples)
        return;

    float cubicAmounts[runLength], sineAmounts[runLength];

    for (int i = first; i < numSamples; ++i)
    {
        if (atRest && gainDb[i] >= 0.0f)
        {
            ++skippedJitter;
            cubicAmounts[i] = 0.0f;
            sineAmounts[i] = 0.0f;
            continue;
        }

        drawSkippedJitter();

        const auto d = -gainDb[i];
        const auto cubicShare = std::min (30.0f, 0.75f * d);
        const auto sineShare = std::min (50.0f, 1.25f * d);
        const auto t = (jitterRandom.nextFloat() * 2.0f - 1.0f) * 0.01f;

        cubicAmounts[i] = (cubicShare * t + cubicShare) / 100.0f;
        sineAmounts[i] = (sineShare * t + sineShare) / 100.0f;
        atRest = K_518::switchesOff (cubicAmounts[i]) && K_518::switchesOff (sineAmounts[i]);
    }

    // Each saturator reads nothing of the other, so the cubic can take the whole run first.
    const auto length = numSamples - first;
    cubic->processTowardsAmounts (samples + first, length, channel, cubicAmounts + first);
    sine->processTowardsAmounts (samples + first, length, channel, sineAmounts + first);
}

void CompressionStage::process (const juce::AudioBuffer<double>& key, juce::AudioBuffer<double>& wet,
                                bool autoAttack, bool autoRelease, bool saturateReduction) noexcept
{
    compressor->autoAttack = autoAttack;
    compressor->autoRelease = autoRelease;

    if (autoAttack || autoRelease)
        updateAutoTimes (key);

    const int n = std::min (wet.getNumSamples(), key.getNumSamples());
    const int numChannels = std::min (wet.getNumChannels(), key.getNumChannels());

    // The saturators neither feed the compressor nor read anything of it but each sample's gain in
    // dB, so a run goes through the compressor first and then through the saturators.
    float gainDb[runLength];

    for (int c = 0; c < numChannels; ++c)
    {
        const auto* keySamples = key.getReadPointer (c);
        auto* samples = wet.getWritePointer (c);

        for (int start = 0; start < n; start += runLength)
        {
            const auto length = std::min (runLength, n - start);
            compressor->processRun (c, keySamples + start, samples + start, length, gainDb, floorReached);

            if (saturateReduction)
                saturateRun (samples + start, length, c, gainDb);
        }
    }

    drawSkippedJitter();
}

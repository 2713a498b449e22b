/*
 * Keeps the owner's threshold and release apart from the two compressors until update copies them
 * in, then runs both in series over the buffer.
 */
#include "dsp/TwoStageLimiter.h"

#include <algorithm>

void TwoStageLimiter::prepare (const juce::dsp::ProcessSpec& spec)
{
    sampleRate = dynamics::usableSampleRate (spec.sampleRate, sampleRate);
    stage1.prepare (spec);
    stage2.prepare (spec);
    update();
    reset();
}

void TwoStageLimiter::reset() noexcept
{
    std::fill (stage1.envelopes.begin(), stage1.envelopes.end(), 0.0);
    std::fill (stage2.envelopes.begin(), stage2.envelopes.end(), 0.0);
}

void TwoStageLimiter::update() noexcept
{
    // Rewritten at each update, so values set directly on stage1 do not last.
    stage1.thresholdDb = -1.0;
    stage1.ratio = 4.0;
    stage1.attackMs = 2.0;
    stage1.releaseMs = 200.0;
    stage1.update();

    stage2.thresholdDb = thresholdDb;
    // Well above the threshold, 10 dB of excess shrinks to 0.01 dB.
    stage2.ratio = 1000.0;
    stage2.attackMs = 0.001;
    stage2.releaseMs = releaseMs;
    stage2.update();
}

void TwoStageLimiter::process (juce::AudioBuffer<double>& buffer) noexcept
{
    SoftKneeCompressor::processInSeries (stage1, &stage2, juce::dsp::AudioBlock<double> (buffer));
}

std::unique_ptr<TwoStageLimiter> makeTwoStageLimiter()
{
    return std::make_unique<TwoStageLimiter>();
}

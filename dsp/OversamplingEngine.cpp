#include "dsp/OversamplingEngine.h"

#include "dsp/DynamicsMath.h"

namespace
{
// Half-band stages by mode: one, or as many as the rate leaves room for (8x up to 48 kHz,
// 4x at 88.2 and 96 kHz, 2x elsewhere); none for the resampler and the other modes.
int stagesFor (int mode, double sampleRate)
{
    if (mode == OversamplingEngine::oneStageMode)
        return 1;

    if (mode != OversamplingEngine::byRateMode)
        return 0;

    const auto rate = (int) sampleRate;

    if (rate <= 48000)
        return 3;

    return rate >= 88200 && rate <= 96000 ? 2 : 1;
}
} // namespace

OversamplingEngine::OversamplingEngine()
{
    for (auto& delay : dryDelays)
    {
        delay.setMaximumDelayInSamples (maxDryDelay);
        delay.prepare (spec);
    }
}

void OversamplingEngine::prepare (const juce::dsp::ProcessSpec& s)
{
    spec = { dynamics::usableSampleRate (s.sampleRate, spec.sampleRate), s.maximumBlockSize, s.numChannels };
    converter.prepare (spec);

    // The delay lines need at least one channel; preparing keeps their delay.
    const juce::dsp::ProcessSpec delaySpec { spec.sampleRate, spec.maximumBlockSize, juce::jmax (1u, spec.numChannels) };

    for (auto& delay : dryDelays)
        delay.prepare (delaySpec);

    updateChoice();
}

void OversamplingEngine::setEnabled (bool shouldBeEnabled)
{
    enabled = shouldBeEnabled;
    updateChoice();
}

void OversamplingEngine::setMode (int newMode)
{
    mode = newMode;
    updateChoice();
}

void OversamplingEngine::updateChoice()
{
    oversamplingIndex = enabled ? stagesFor (mode, spec.sampleRate) : 0;

    int latency = 0;

    if (enabled && (mode == resamplerMode || mode == oneStageMode || mode == byRateMode))
        latency = juce::jmin (converter.getLatencySamples (path()), maxDryDelay);

    if (latency != latencySamples)
    {
        for (auto& delay : dryDelays)
            delay.setDelay ((double) latency);

        latencySamples = latency;
    }
}

RatePath OversamplingEngine::path() const noexcept
{
    return { enabled && mode == resamplerMode, oversamplingIndex };
}

void OversamplingEngine::processOversampled (juce::AudioBuffer<double>& buffer, const Callback& callback) noexcept
{
    auto raised = converter.raise (buffer, path());

    if (callback)
        callback (raised);

    converter.lower (buffer, path());
}

void OversamplingEngine::delayDry (size_t line, juce::AudioBuffer<double>& buffer) noexcept
{
    if (line >= numDryDelays)
        return;

    auto& delay = dryDelays[line];
    const int numChannels = juce::jmin (buffer.getNumChannels(), (int) spec.numChannels);

    for (int c = 0; c < numChannels; ++c)
    {
        auto* samples = buffer.getWritePointer (c);

        for (int i = 0; i < buffer.getNumSamples(); ++i)
        {
            delay.pushSample (c, samples[i]);
            samples[i] = delay.popSample (c);
        }
    }
}

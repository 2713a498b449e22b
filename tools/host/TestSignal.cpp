/*
 * Builds repeatable test buffers: the length comes from the duration and sample rate, the first
 * channel is filled with the chosen signal, and the others are copied from it.
 */
#include "TestSignal.h"

#include <cmath>

namespace k407host
{
namespace
{
constexpr juce::int64 noiseSeed = 407;

void fillFirstChannel (const SignalSpec& spec, float peak, float* samples, int numSamples)
{
    switch (spec.kind)
    {
        case SignalKind::sine:
        {
            // At 1000 Hz and 44100 Hz the step is about 0.1425 radians, or 44.1 samples a cycle.
            // Multiplying it by the index avoids accumulating rounding errors.
            const auto phaseStep = juce::MathConstants<double>::twoPi * spec.frequency / spec.sampleRate;

            for (int i = 0; i < numSamples; ++i)
                samples[i] = peak * (float) std::sin (phaseStep * i);
            break;
        }
        case SignalKind::noise:
        {
            juce::Random random (noiseSeed);

            // nextFloat lies in [0, 1), so the samples run from -peak up to, but not including,
            // +peak.
            for (int i = 0; i < numSamples; ++i)
                samples[i] = peak * (2.0f * random.nextFloat() - 1.0f);
            break;
        }
        case SignalKind::impulse:
            // Only one sample is written; the silence after it relies on makeTestSignal having
            // cleared the buffer.
            if (numSamples > 0)
                samples[0] = peak;
            break;
    }
}
} // namespace

std::optional<SignalKind> signalKindFromName (const juce::String& name)
{
    if (name == "sine")
        return SignalKind::sine;
    if (name == "noise")
        return SignalKind::noise;
    if (name == "impulse")
        return SignalKind::impulse;
    return std::nullopt;
}

juce::AudioBuffer<float> makeTestSignal (const SignalSpec& spec)
{
    const auto numSamples = (int) std::llround (spec.seconds * spec.sampleRate);
    juce::AudioBuffer<float> audio (spec.channels, numSamples);
    audio.clear();

    if (spec.channels == 0)
        return audio;

    fillFirstChannel (spec, juce::Decibels::decibelsToGain (spec.peakDb), audio.getWritePointer (0), numSamples);

    for (int channel = 1; channel < spec.channels; ++channel)
        audio.copyFrom (channel, 0, audio, 0, 0, numSamples);

    return audio;
}
} // namespace k407host

#include "dsp/ModDelayLine.h"

#include <algorithm>

void ModDelayLine::prepare (const juce::dsp::ProcessSpec& spec, double maxSeconds)
{
    sampleRate = spec.sampleRate > 0.0 ? spec.sampleRate : 44100.0;

    const auto capacity = std::max (0, (int) (sampleRate * maxSeconds));
    buffer.assign ((size_t) capacity + 1, 0.0f);
    writeIndex = 0;
    readIndex = 0;

    maxDelaySamples = (float) capacity;
    maxDelayMs = (float) (capacity * 1000.0 / sampleRate);

    // A delay glided at a higher rate or in a longer ring must not reach outside this one.
    currentDelay = std::min (currentDelay, (double) maxDelaySamples);
    setDelayMs (delayMs);
}

void ModDelayLine::clear() noexcept
{
    std::fill (buffer.begin(), buffer.end(), 0.0f);
    writeIndex = 0;
    readIndex = 0;
}

void ModDelayLine::setSmoothing (float percent) noexcept
{
    // Outside 0 to 100 % the coefficient would leave (0, 1) and the delay would run away.
    const auto p = percent > 0.0f ? std::min (percent, 100.0f) : 0.0f;
    glide = 0.00101f - (p * 0.0009900001f / 100.0f + 0.00001f);
}

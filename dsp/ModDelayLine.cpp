#include "dsp/ModDelayLine.h"

#include <algorithm>
#include <cmath>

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

void ModDelayLine::setDelayMs (float ms) noexcept
{
    delayMs = ms > 0.0f ? std::min (ms, maxDelayMs) : 0.0f;

    // The rounding of the conversion could otherwise land a hair past the oldest sample.
    targetDelay = std::min ((float) (delayMs * sampleRate / 1000.0), maxDelaySamples);
}

void ModDelayLine::setSmoothing (float percent) noexcept
{
    // Outside 0 to 100 % the coefficient would leave (0, 1) and the delay would run away.
    const auto p = percent > 0.0f ? std::min (percent, 100.0f) : 0.0f;
    glide = 0.00101f - (p * 0.0009900001f / 100.0f + 0.00001f);
}

void ModDelayLine::processSample (double& x) noexcept
{
    if (buffer.empty())
        return;

    const auto size = (int) buffer.size();

    buffer[(size_t) writeIndex] = (float) x;

    if (++writeIndex == size)
        writeIndex = 0;

    currentDelay += (targetDelay - currentDelay) * glide;

    if (std::abs (targetDelay - currentDelay) < 0.00001)
        currentDelay = targetDelay;

    const auto whole = (int) currentDelay;
    const auto fraction = currentDelay - (double) whole;

    auto i = readIndex - whole;

    if (i < 0)
        i += size;

    const auto j = i == 0 ? size - 1 : i - 1;
    const auto newer = buffer[(size_t) i];

    x = newer + (buffer[(size_t) j] - newer) * fraction;

    if (++readIndex == size)
        readIndex = 0;
}

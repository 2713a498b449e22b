#include "dsp/LatencyDelay.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
// Delays and ring lengths are never negative and stay far from int overflow.
constexpr int maxLength = std::numeric_limits<int>::max() / 4;

int clampLength (double n) noexcept
{
    if (! (n > 0.0)) // also catches NaN
        return 0;

    return n >= (double) maxLength ? maxLength : (int) n;
}
} // namespace

void LatencyDelay::resizeRing (int numChannels)
{
    size = clampLength ((double) delaySamples + (double) spec.maximumBlockSize);
    delaySamples = juce::jmin (delaySamples, size);
    ring.setSize (juce::jmax (0, numChannels), size);
    ring.clear();
    writePos = 0;
}

void LatencyDelay::prepare (const juce::dsp::ProcessSpec& s)
{
    spec = s;
    delaySamples = clampLength ((double) delaySeconds * s.sampleRate);
    resizeRing ((int) s.numChannels);
}

void LatencyDelay::setDelaySeconds (float t)
{
    delaySeconds = t > 0.0f ? t : 0.0f;
    bypassed = ! (t > 0.0f);
    prepare (spec);
}

void LatencyDelay::setDelaySamples (const juce::dsp::ProcessSpec& s, int n)
{
    spec = s;
    delaySamples = clampLength ((double) n);
    resizeRing ((int) s.numChannels);
}

void LatencyDelay::setDelaySamples (int n)
{
    bypassed = ! (n > 0);
    delaySamples = clampLength ((double) n);
    resizeRing ((int) spec.numChannels);
}

// A cleared block's samples are zeros, as a cleared ring's are, so the runs copy samples as they are.
void LatencyDelay::writeRun (const juce::AudioBuffer<double>& block, int start, int n) noexcept
{
    // n <= maxRunLength() <= size, so the run wraps at most once.
    const int numChannels = juce::jmin (block.getNumChannels(), ring.getNumChannels());
    const int first = juce::jmin (n, size - writePos);

    for (int ch = 0; ch < numChannels; ++ch)
    {
        const auto* source = block.getReadPointer (ch, start);
        auto* destination = ring.getWritePointer (ch);
        std::copy_n (source, first, destination + writePos);
        std::copy_n (source + first, n - first, destination);
    }
}

void LatencyDelay::readRun (juce::AudioBuffer<double>& block, int start, int n) noexcept
{
    const int numChannels = juce::jmin (block.getNumChannels(), ring.getNumChannels());
    int r = writePos - delaySamples;

    if (r < 0)
        r += size;

    const int first = juce::jmin (n, size - r);

    for (int ch = 0; ch < numChannels; ++ch)
    {
        const auto* source = ring.getReadPointer (ch);
        auto* destination = block.getWritePointer (ch, start);
        std::copy_n (source + r, first, destination);
        std::copy_n (source, n - first, destination + first);
    }

    advance (n);
}

void LatencyDelay::process (juce::AudioBuffer<double>& block) noexcept
{
    if (bypassed)
        return;

    const int runLength = maxRunLength();
    const int n = block.getNumSamples();

    if (runLength <= 0) // no room for even one sample beside the delay
        return;

    for (int start = 0; start < n; start += runLength)
    {
        const int length = juce::jmin (runLength, n - start);
        writeRun (block, start, length);
        readRun (block, start, length);
    }
}

void LatencyDelay::process (const juce::AudioBuffer<double>& input, juce::AudioBuffer<double>& output) noexcept
{
    const int numChannels = input.getNumChannels();
    const int n = input.getNumSamples();
    output.setSize (numChannels, n, false, false, true);

    const int delayedChannels = delays() ? juce::jmin (numChannels, ring.getNumChannels()) : 0;

    for (int ch = delayedChannels; ch < numChannels; ++ch)
        output.copyFrom (ch, 0, input, ch, 0, n);

    if (! delays())
        return;

    const int runLength = maxRunLength();

    for (int start = 0; start < n; start += runLength)
    {
        const int length = juce::jmin (runLength, n - start);
        writeRun (input, start, length);
        readRun (output, start, length);
    }
}

void LatencyDelay::feed (const juce::AudioBuffer<double>& block) noexcept
{
    if (! delays())
        return;

    const int runLength = maxRunLength();
    const int n = block.getNumSamples();

    for (int start = 0; start < n; start += runLength)
    {
        const int length = juce::jmin (runLength, n - start);
        writeRun (block, start, length);
        advance (length);
    }
}

void LatencyDelay::writeBlock (const juce::AudioBuffer<double>& block) noexcept
{
    if (bypassed)
        return;

    const int n = juce::jmin (block.getNumSamples(), maxRunLength());

    if (n > 0)
        writeRun (block, 0, n);
}

void LatencyDelay::readBlock (juce::AudioBuffer<double>& block) noexcept
{
    if (bypassed)
        return;

    const int n = juce::jmin (block.getNumSamples(), maxRunLength());

    if (n > 0)
        readRun (block, 0, n);
}

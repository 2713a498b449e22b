#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <cmath>

// The RMS levels of channels 0 and 1 (the buffer has both) as the buffer's getRMSLevel gives them;
// the two sums of squares are taken in one pass, each in its own order, so neither waits for the
// other's chain of additions.
inline std::array<double, 2> stereoRmsLevels (const juce::AudioBuffer<double>& buffer) noexcept
{
    const auto n = buffer.getNumSamples();

    if (n <= 0 || buffer.hasBeenCleared())
        return {};

    const auto* left = buffer.getReadPointer (0);
    const auto* right = buffer.getReadPointer (1);
    double leftSum = 0.0, rightSum = 0.0;

    for (int i = 0; i < n; ++i)
    {
        leftSum += left[i] * left[i];
        rightSum += right[i] * right[i];
    }

    return { std::sqrt (leftSum / n), std::sqrt (rightSum / n) };
}

// The mean of the channels' RMS levels as the buffer's getRMSLevel gives them.
inline double meanChannelRms (const juce::AudioBuffer<double>& buffer) noexcept
{
    const auto channels = buffer.getNumChannels();
    const auto n = buffer.getNumSamples();

    if (channels == 0 || n == 0 || buffer.hasBeenCleared())
        return 0.0;

    if (channels == 2)
    {
        const auto rms = stereoRmsLevels (buffer);
        return (0.0 + rms[0] + rms[1]) / 2;
    }

    double sum = 0.0;

    for (int c = 0; c < channels; ++c)
        sum += buffer.getRMSLevel (c, 0, buffer.getNumSamples());

    return sum / channels;
}

#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

// Adds channel 0 of `crossed`, scaled by `gain`, to channel 1 of `buffer` and channel 1 of `crossed`
// to channel 0, in one pass and with the buffer's own operations' results: the gain step as its
// applyGain (1 leaves the samples, 0 clears them), and a cleared buffer taking the first channel as
// a copy and the second as a sum with its zeros. Both buffers have two channels of the same length;
// `crossed` is scaled in place.
inline void addCrossedChannels (juce::AudioBuffer<double>& crossed, double gain, juce::AudioBuffer<double>& buffer) noexcept
{
    const auto n = crossed.getNumSamples();

    if (n <= 0 || crossed.hasBeenCleared())
        return;

    auto* c0 = crossed.getWritePointer (0);
    auto* c1 = crossed.getWritePointer (1);
    const bool bufferWasCleared = buffer.hasBeenCleared();
    auto* b0 = buffer.getWritePointer (0);
    auto* b1 = buffer.getWritePointer (1);

    if (gain == 0.0)
    {
        std::fill_n (c0, n, 0.0);
        std::fill_n (c1, n, 0.0);
    }
    else if (gain != 1.0)
    {
        for (int i = 0; i < n; ++i)
        {
            c0[i] *= gain;
            c1[i] *= gain;
        }
    }

    if (bufferWasCleared)
    {
        for (int i = 0; i < n; ++i)
        {
            b1[i] = c0[i];
            b0[i] += c1[i];
        }

        return;
    }

    for (int i = 0; i < n; ++i)
    {
        b1[i] += c0[i];
        b0[i] += c1[i];
    }
}

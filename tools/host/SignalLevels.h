#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace k407host
{
// RMS and peak of every sample of every channel, as linear gains.
struct SignalLevels
{
    float rms = 0.0f;
    float peak = 0.0f;
};

SignalLevels measureLevels (const juce::AudioBuffer<float>& audio);

// A linear gain in dBFS with two decimals ("-12.00 dBFS"); silence reads "-inf dBFS".
juce::String toDbfsText (float gain);
} // namespace k407host

#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace k407host
{
struct WavAudio
{
    juce::AudioBuffer<float> samples;
    double sampleRate = 0.0;
};

enum class WavSampleFormat
{
    int24,
    float32
};

// Throws HostError when the file is missing, is not a WAV file or cannot be read whole.
WavAudio readWav (const juce::File& file);

// Replaces the file. Throws HostError when it cannot be written.
void writeWav (const juce::File& file, const juce::AudioBuffer<float>& samples, double sampleRate, WavSampleFormat format);
} // namespace k407host

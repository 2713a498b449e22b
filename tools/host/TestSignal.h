#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <optional>

namespace k407host
{
enum class SignalKind
{
    sine,
    noise,
    impulse
};

// "sine", "noise" or "impulse".
std::optional<SignalKind> signalKindFromName (const juce::String& name);

struct SignalSpec
{
    SignalKind kind = SignalKind::sine;
    double sampleRate = 44100.0;
    double seconds = 1.0;
    int channels = 2;
    double frequency = 1000.0;
    float peakDb = -12.0f;
};

// The same signal on every channel: a sine from phase 0, white noise from a fixed seed (so that
// renders repeat exactly), or one sample at the peak level followed by silence.
juce::AudioBuffer<float> makeTestSignal (const SignalSpec& spec);
} // namespace k407host

#include "support/HostedModule.h"

#include <gtest/gtest.h>

// What the tape path does to a tone, heard through the built module: it adds harmonics, which the
// THRU position of "Tape SW" takes out again.
namespace
{
using k407host::PluginHost;

constexpr double rate = 48000.0;
constexpr double tone = 1000.0;

// Level in dB of one frequency over the second half of channel 0, relative to a full-scale sine.
double toneLevelDb (const juce::AudioBuffer<float>& audio, double frequency)
{
    const auto start = audio.getNumSamples() / 2;
    const auto n = audio.getNumSamples() - start;
    double re = 0.0, im = 0.0;

    for (int i = 0; i < n; ++i)
    {
        const auto w = 0.5 - 0.5 * std::cos (2.0 * juce::MathConstants<double>::pi * i / (n - 1));
        const auto phase = 2.0 * juce::MathConstants<double>::pi * frequency * (start + i) / rate;
        re += w * audio.getSample (0, start + i) * std::cos (phase);
        im += w * audio.getSample (0, start + i) * std::sin (phase);
    }

    return juce::Decibels::gainToDecibels (4.0 * std::sqrt (re * re + im * im) / n, -300.0);
}

juce::AudioBuffer<float> renderTone (const char* tape, int channels)
{
    k407host::SignalSpec spec;
    spec.sampleRate = rate;
    spec.frequency = tone;
    spec.peakDb = -3.0f;
    spec.channels = channels;
    spec.seconds = 2.0;
    auto audio = k407host::makeTestSignal (spec);

    PluginHost plugin (k407e2e::builtModule());
    plugin.setParameterText ("Tape SW", tape);
    plugin.render (audio, rate, 512);
    return audio;
}
} // namespace

TEST (TapeSound, TapeAddsHarmonicsThatThruTakesOut)
{
    for (const int channels : { 1, 2 })
    {
        const auto tape = renderTone ("ON", channels);
        const auto thru = renderTone ("THRU", channels);
        ASSERT_TRUE (k407e2e::allFinite (tape));

        const auto tapeHarmonics = std::max (toneLevelDb (tape, 2 * tone), toneLevelDb (tape, 3 * tone)) - toneLevelDb (tape, tone);
        const auto thruHarmonics = std::max (toneLevelDb (thru, 2 * tone), toneLevelDb (thru, 3 * tone)) - toneLevelDb (thru, tone);

        EXPECT_GT (tapeHarmonics, -90.0) << channels << " channels";
        EXPECT_LT (thruHarmonics, -100.0) << channels << " channels";
        EXPECT_NEAR (toneLevelDb (thru, tone), -3.0, 0.1) << channels << " channels";
    }
}

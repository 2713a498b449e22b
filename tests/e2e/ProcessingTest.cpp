#include "support/HostedModule.h"

#include <gtest/gtest.h>

// The processing a host hears, through the built module: bypass alignment, polarity, gains, the
// state block and the host's block sizes.
namespace
{
using k407host::PluginHost;

constexpr double rate = 44100.0;

juce::AudioBuffer<float> noise (int samples)
{
    k407host::SignalSpec spec;
    spec.kind = k407host::SignalKind::noise;
    spec.sampleRate = rate;
    spec.channels = 2;
    spec.seconds = samples / rate;
    return k407host::makeTestSignal (spec);
}

juce::AudioBuffer<float> rendered (PluginHost& plugin, const juce::AudioBuffer<float>& input, int block, int preparedBlock = 0)
{
    auto output = input;
    plugin.render (output, rate, block, preparedBlock);
    return output;
}

// The first of the channel's samples of the largest magnitude.
int loudestSample (const juce::AudioBuffer<float>& audio, int channel)
{
    int loudest = 0;

    for (int i = 1; i < audio.getNumSamples(); ++i)
        if (std::abs (audio.getSample (channel, i)) > std::abs (audio.getSample (channel, loudest)))
            loudest = i;

    return loudest;
}

double rmsDb (const juce::AudioBuffer<float>& audio, int start)
{
    return juce::Decibels::gainToDecibels ((double) audio.getRMSLevel (0, start, audio.getNumSamples() - start), -200.0);
}
} // namespace

TEST (Processing, BypassOutputsTheInputDelayedByTheReportedLatency)
{
    struct Case { const char* flange; int latency; };

    for (const auto& c : { Case { "OFF", 48 }, Case { "ON", 0 } })
    {
        PluginHost plugin (k407e2e::builtModule());
        plugin.setParameterText ("Bypass", "ON");
        plugin.setParameterText ("Flange SW", c.flange);
        const auto input = noise (4410);
        const auto output = rendered (plugin, input, 512);
        ASSERT_EQ (plugin.latencySamples(), c.latency);

        for (int channel = 0; channel < 2; ++channel)
            for (int i = 0; i < input.getNumSamples(); ++i)
                ASSERT_EQ (output.getSample (channel, i), i < c.latency ? 0.0f : input.getSample (channel, i - c.latency))
                    << "flange " << c.flange << ", channel " << channel << ", sample " << i;
    }
}

TEST (Processing, AnImpulseComesOutAtTheReportedLatencyOnEveryPath)
{
    // A host that compensates the reported latency lines every path up with parallel tracks only
    // when each one is delayed by exactly that much.
    // The tape path's delay swings by its smallest wow around the 48.5 samples of its centre, and its
    // filters smear the impulse; the other paths are exact.
    struct Case { const char* name; const char* tape; const char* bypass; const char* flange; int latency, tolerance; };
    const Case cases[] = { { "tape on", "ON", "OFF", "OFF", 48, 2 }, { "THRU", "THRU", "OFF", "OFF", 48, 0 },
                           { "bypass", "ON", "ON", "OFF", 48, 0 }, { "flange on", "ON", "OFF", "ON", 0, 0 },
                           { "THRU, flange on", "THRU", "OFF", "ON", 0, 0 } };
    // Half a second in, once every path has settled after preparing.
    constexpr int impulseAt = 22050;

    for (const auto& c : cases)
    {
        PluginHost plugin (k407e2e::builtModule());
        plugin.setParameterText ("Tape SW", c.tape);
        plugin.setParameterText ("Bypass", c.bypass);
        plugin.setParameterText ("Flange SW", c.flange);
        plugin.setParameterText ("Wow", "0");
        plugin.setParameterText ("Flutter", "0");

        juce::AudioBuffer<float> audio (2, 26000);
        audio.clear();
        audio.setSample (0, impulseAt, 0.5f);
        audio.setSample (1, impulseAt, 0.5f);
        plugin.render (audio, rate, 512);
        ASSERT_EQ (plugin.latencySamples(), c.latency) << c.name;

        for (int channel = 0; channel < 2; ++channel)
            EXPECT_NEAR (loudestSample (audio, channel) - impulseAt, c.latency, c.tolerance) << c.name << ", channel " << channel;
    }
}

TEST (Processing, AnImpulseInTheFirstBlockAfterPreparingComesOutAtTheReportedLatency)
{
    // Offline renders and editors that prepare before every pass start the audio at once: the
    // modulation delay must already sit at its centre, as THRU and bypass do, from the first block.
    struct Case { const char* name; const char* tape; const char* bypass; int tolerance; };
    const Case cases[] = { { "tape on", "ON", "OFF", 2 }, { "THRU", "THRU", "OFF", 0 }, { "bypass", "ON", "ON", 0 } };
    constexpr int impulseAt = 100;

    for (const auto& c : cases)
    {
        PluginHost plugin (k407e2e::builtModule());
        plugin.setParameterText ("Tape SW", c.tape);
        plugin.setParameterText ("Bypass", c.bypass);

        juce::AudioBuffer<float> audio (2, 2048);
        audio.clear();
        audio.setSample (0, impulseAt, 0.5f);
        audio.setSample (1, impulseAt, 0.5f);
        plugin.render (audio, rate, 512);
        ASSERT_EQ (plugin.latencySamples(), 48) << c.name;

        for (int channel = 0; channel < 2; ++channel)
            EXPECT_NEAR (loudestSample (audio, channel) - impulseAt, 48, c.tolerance) << c.name << ", channel " << channel;
    }
}

TEST (Processing, PolarityFlipInvertsTheOutput)
{
    // Each instance's tape engine drifts and jitters at random, so two instances agree only to below
    // -80 dB; an inverted output differs from the other by twice the signal.
    const auto input = noise (8820);
    PluginHost normal (k407e2e::builtModule()), flipped (k407e2e::builtModule());
    flipped.setParameterText ("qv_k407_pol_btn", "ON");
    const auto a = rendered (normal, input, 512);
    const auto b = rendered (flipped, input, 512);

    for (int channel = 0; channel < 2; ++channel)
        for (int i = 0; i < input.getNumSamples(); ++i)
            ASSERT_NEAR (b.getSample (channel, i), -a.getSample (channel, i), 1.0e-4f) << channel << ", " << i;
}

TEST (Processing, InputAndOutputGainsChangeTheLevelByTheirDecibels)
{
    // The tape stages react to the level they are driven at, so the input gain is measured with them
    // switched out ("Tape SW" at THRU); the output gain comes after them.
    k407host::SignalSpec spec;
    spec.sampleRate = rate;
    spec.peakDb = -30.0f;
    const auto sine = k407host::makeTestSignal (spec);

    auto levelDb = [&sine] (const char* tape, const char* parameter, const char* text)
    {
        PluginHost plugin (k407e2e::builtModule());
        plugin.setParameterText ("Tape SW", tape);
        plugin.setParameterText (parameter, text);
        return rmsDb (rendered (plugin, sine, 512), 22050);
    };

    struct Case { const char* tape; const char* parameter; const char* text; double db; };
    const Case cases[] = { { "THRU", "Input", "6", 6.0 }, { "THRU", "Input", "-12.5", -12.5 },
                           { "ON", "Output", "18", 18.0 }, { "ON", "Output", "-18.00", -18.0 } };

    for (const auto& c : cases)
        EXPECT_NEAR (levelDb (c.tape, c.parameter, c.text) - levelDb (c.tape, c.parameter, "0"), c.db, 0.01)
            << c.parameter << " " << c.text;
}

TEST (Processing, StateBlockRoundTripsByteForByteThroughAFreshInstance)
{
    PluginHost first (k407e2e::builtModule());
    first.setParameterText ("Input", "-4.25");
    first.setParameterText ("Formula SW", "900");
    first.setParameterText ("DLY LP", "2k");
    first.setParameterText ("Hiss", "25%");
    const auto saved = first.saveState();

    PluginHost second (k407e2e::builtModule());
    second.loadState (saved);
    EXPECT_EQ (second.parameterText ("Input"), "-4.25");
    EXPECT_EQ (second.parameterText ("Formula SW"), "900");
    EXPECT_EQ (second.parameterText ("DLY LP"), "2.0 kHz");
    EXPECT_EQ (second.parameterText ("Hiss"), "25%");
    EXPECT_EQ (second.saveState(), saved);
}

TEST (Processing, HostBlockSizesKeepBypassExactAndTheLevelSteady)
{
    // The tape model follows the level block by block, so the sound may shift slightly with the
    // host's block size; bypass must stay sample-exact and the level must not jump, also when the
    // host sends longer blocks than it announced.
    const auto input = noise (44100);
    PluginHost reference (k407e2e::builtModule());
    const auto referenceDb = rmsDb (rendered (reference, input, 512), 22050);

    struct Case { int block, prepared; };

    for (const auto& c : { Case { 1, 1 }, Case { 37, 37 }, Case { 511, 511 }, Case { 300, 4096 }, Case { 4096, 512 },
                           Case { 1500, 64 } })
    {
        PluginHost plugin (k407e2e::builtModule());
        const auto output = rendered (plugin, input, c.block, c.prepared);
        ASSERT_TRUE (k407e2e::allFinite (output)) << "block " << c.block;
        EXPECT_NEAR (rmsDb (output, 22050), referenceDb, 0.5) << "block " << c.block << " prepared " << c.prepared;

        plugin.setParameterText ("Bypass", "ON");
        const auto bypassed = rendered (plugin, input, c.block, c.prepared);
        const auto latency = plugin.latencySamples();

        for (int i = latency; i < input.getNumSamples(); ++i)
            ASSERT_EQ (bypassed.getSample (1, i), input.getSample (1, i - latency)) << "block " << c.block << ", sample " << i;
    }
}

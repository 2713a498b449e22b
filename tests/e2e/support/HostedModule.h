#pragma once

#include "host/HostError.h"
#include "host/PluginHost.h"
#include "host/TestSignal.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

namespace k407e2e
{
// The VST3 bundle this build made.
inline juce::File builtModule()
{
    return juce::File (K407_VST3_PATH);
}

// Loads the built module once per test suite, as a host would, and fails every test of the
// suite with the loader's message when it cannot be loaded.
class HostedModuleTest : public ::testing::Test
{
public:
    static void SetUpTestSuite()
    {
        try
        {
            host = std::make_unique<k407host::PluginHost> (builtModule());
        }
        catch (const k407host::HostError& error)
        {
            loadError = error.what();
        }
    }

    static void TearDownTestSuite()
    {
        host.reset();
    }

protected:
    void SetUp() override
    {
        ASSERT_NE (host, nullptr) << loadError;
    }

    static inline std::unique_ptr<k407host::PluginHost> host;
    static inline std::string loadError;
};

// One second of a 1 kHz sine peaking at -12 dBFS, rendered in blocks of 512 samples at 44.1 kHz.
inline juce::AudioBuffer<float> renderSine (k407host::PluginHost& plugin, int channels)
{
    k407host::SignalSpec spec;
    spec.channels = channels;
    auto audio = k407host::makeTestSignal (spec);
    plugin.render (audio, spec.sampleRate, 512);
    return audio;
}

inline bool allFinite (const juce::AudioBuffer<float>& audio)
{
    for (int channel = 0; channel < audio.getNumChannels(); ++channel)
        for (int i = 0; i < audio.getNumSamples(); ++i)
            if (! std::isfinite (audio.getSample (channel, i)))
                return false;

    return true;
}
} // namespace k407e2e

#pragma once

#include "dsp/stk/DSPHost.h"

#include <juce_dsp/juce_dsp.h>

#include <memory>

// Saturator. Until its curves are built it leaves every sample as it is.
class K_518
{
public:
    explicit K_518 (stk::DSPHost*) {}

    void setAmount (float) {}
    void setCurve (int) {}
    void setLowCut (float) {}
    void prepare (const juce::dsp::ProcessSpec&) {}
    void processSample (double&, int) {}
};

inline void makeSaturator (std::unique_ptr<K_518>& out, stk::DSPHost* host)
{
    out = std::make_unique<K_518> (host);
}

// Two saturators in series, run sample by sample after the filter cascade.
class SaturatorPair
{
public:
    explicit SaturatorPair (stk::DSPHost* host)
    {
        makeSaturator (first, host);
        makeSaturator (second, host);
    }

    void prepare (const juce::dsp::ProcessSpec& spec)
    {
        first->prepare (spec);
        second->prepare (spec);
    }

    void setDrive (float x)
    {
        first->setAmount (juce::jmin (1.0f, x));
        second->setAmount (x > 1.0f ? x - 1.0f : 0.0f);
    }

    void process (juce::AudioBuffer<double>& buffer)
    {
        for (int c = 0; c < buffer.getNumChannels(); ++c)
        {
            auto* samples = buffer.getWritePointer (c);

            for (int i = 0; i < buffer.getNumSamples(); ++i)
            {
                first->processSample (samples[i], c);
                second->processSample (samples[i], c);
            }
        }
    }

    std::unique_ptr<K_518> first, second;
};

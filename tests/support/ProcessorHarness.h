/*
 * Runs a processor on buffers in memory, and makes and measures the test signals. Call prepare
 * first, then set values and process blocks: process overwrites the buffer it is given, while
 * render works on a copy. One MIDI buffer is passed to each block and kept between them.
 */
#pragma once

#include "core/PluginProcessor.h"

#include <cmath>
#include <memory>

// Drives a processor in-process the way a host does: prepare, set parameters, process blocks.
struct ProcessorHarness
{
    std::unique_ptr<PluginProcessor> processor = std::make_unique<PluginProcessor>();
    juce::MidiBuffer midi;

    ProcessorHarness& prepare (double rate = 44100.0, int block = 512)
    {
        processor->setRateAndBufferSizeDetails (rate, block);
        processor->prepareToPlay (rate, block);
        return *this;
    }

    // Tape-switch changes then apply at the next block instead of under a fade; the switches as they
    // stand apply at the next block too.
    void switchWithoutFades()
    {
        processor->parameterChanged ("qv_k407_fxdim_btn", 0.0f);
        processor->parameterChanged ("qv_k407_tapemode_sldr", get ("qv_k407_tapemode_sldr"));
    }

    // Takes the value in the parameter's own units and converts it to the host's 0 to 1 range. The
    // id must exist, since getParameter gives null for an unknown one.
    void set (const juce::String& id, float plainValue)
    {
        auto* parameter = processor->apvts.getParameter (id);
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (plainValue));
    }

    float get (const juce::String& id) const { return processor->apvts.getRawParameterValue (id)->load(); }

    void process (juce::AudioBuffer<float>& buffer) { processor->processBlock (buffer, midi); }

    // Processes `input` in blocks of `block` samples and returns the output.
    juce::AudioBuffer<float> render (const juce::AudioBuffer<float>& input, int block)
    {
        juce::AudioBuffer<float> output (input);

        // The block size must be above zero, or start never advances. With 1000 samples in blocks
        // of 512, the lengths are 512 and 488.
        for (int start = 0; start < output.getNumSamples(); start += block)
        {
            const auto length = juce::jmin (block, output.getNumSamples() - start);
            juce::AudioBuffer<float> chunk (output.getArrayOfWritePointers(), output.getNumChannels(), start, length);
            process (chunk);
        }

        return output;
    }
};

inline juce::AudioBuffer<float> makeSine (int channels, int samples, double frequency, double rate, float amplitude)
{
    juce::AudioBuffer<float> buffer (channels, samples);

    // The channel number shifts the phase by one radian, so that the channels differ.
    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < samples; ++i)
            buffer.setSample (c, i, amplitude * (float) std::sin (2.0 * juce::MathConstants<double>::pi * frequency * i / rate + c));

    return buffer;
}

// The same seed gives the same noise on each run; samples lie from -0.5 up to, but not including,
// 0.5.
inline juce::AudioBuffer<float> makeNoise (int channels, int samples, int seed = 1)
{
    juce::Random random (seed);
    juce::AudioBuffer<float> buffer (channels, samples);

    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < samples; ++i)
            buffer.setSample (c, i, random.nextFloat() - 0.5f);

    return buffer;
}

// Silence reads as -200 dB instead of minus infinity.
inline double rmsDb (const juce::AudioBuffer<float>& buffer, int channel, int start, int length)
{
    return juce::Decibels::gainToDecibels ((double) buffer.getRMSLevel (channel, start, length), -200.0);
}

#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <functional>
#include <map>
#include <vector>

struct ProcessorHarness;

// The table of renders that pins down the plug-in's sound: each scenario is rendered with every
// random source seeded and the tape engine's drift paced by the rendered time, so a render is the
// same on every run and machine. k407_reference writes the renders' references, the reference test
// renders the table again and compares.
namespace reference
{
struct Setting
{
    juce::String id;
    float value;
};

struct Scenario
{
    juce::String name;
    double rate = 48000.0;
    int block = 512;
    int channels = 2;
    std::vector<Setting> settings;

    // Called before every block with the block's index and the number of blocks (switches and
    // automation during the render).
    std::function<void (ProcessorHarness&, int blockIndex, int numBlocks)> beforeBlock;

    // The largest difference from the reference any sample may show, in full-scale units.
    double tolerance = 1.0e-9;
};

const std::vector<Scenario>& scenarios();

// Half a second of the scenario's input through a freshly prepared processor, in double precision.
juce::AudioBuffer<double> render (const Scenario& scenario);

// What the reference file keeps of a render: its RMS level per channel and evenly spaced samples.
struct Reference
{
    int numSamples = 0;
    int stride = 1;
    std::vector<double> levels;
    std::vector<std::vector<double>> picks;
};

Reference summarise (const juce::AudioBuffer<double>& output);

// Reference file text: one "scenario" section per render.
juce::String format (const std::map<juce::String, Reference>& references);
std::map<juce::String, Reference> parse (const juce::String& text);
} // namespace reference

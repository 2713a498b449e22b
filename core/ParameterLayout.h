#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

class PluginProcessor;

// Builds the 34 host parameters in their published order and records their identifiers in the
// processor's `parameterIds`. Each default is the value the processor's field holds at that moment.
juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout (PluginProcessor& processor);

#include "core/PluginProcessor.h"

// Stages of the chain that are not built yet. Each leaves the block and the model as they are, so
// the chain around them runs in its final order.

void PluginProcessor::processFilterModeStage (juce::AudioBuffer<double>&) {}
void PluginProcessor::processStereoStage (juce::AudioBuffer<double>&) {}
void PluginProcessor::processModelStage74 (juce::AudioBuffer<double>&) {}
void PluginProcessor::processWidthStage (juce::AudioBuffer<double>&) {}
void PluginProcessor::updateWidthGain() {}
void PluginProcessor::updateSteppedPeakGroups (float, float) {}

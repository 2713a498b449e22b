#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace k407host
{
// The latency an active VST3 plug-in reports now. JUCE's VST3 host reads it before activating
// the plug-in, and a plug-in that sets its latency while being prepared announces the change
// through a restart request that reaches the host only through a running message loop, which a
// command-line host does not have; so the processor is asked directly. Other instances answer
// with their own latency.
int activeLatencySamples (juce::AudioPluginInstance& plugin);
} // namespace k407host

#pragma once

#include <juce_core/juce_core.h>

namespace k407host
{
// JUCE's VST3 client publishes each parameter under the hash of its string ID, with the top bit
// cleared by default (its Studio One compatible IDs). The host derives the same number so that
// users can name parameters by the string IDs the plug-in is written with.
juce::uint32 vst3IdForParameterId (const juce::String& parameterId);

// Compares the low 31 bits only, so a plug-in built without the cleared top bit matches too.
bool isVst3IdOf (juce::uint32 vst3Id, const juce::String& parameterId);
} // namespace k407host

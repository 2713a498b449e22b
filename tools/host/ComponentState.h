#pragma once

#include <juce_core/juce_core.h>

namespace k407host
{
// JUCE's VST3 host saves a plug-in as XML of its own that holds the component's state block
// (the bytes IComponent::getState writes) and the controller's, both in base64. The tool's
// state files hold the component's block alone, byte for byte what the plug-in saves.

// The component's block inside a state saved by the hosted instance; empty when there is none.
juce::MemoryBlock componentStateFromHostState (const juce::MemoryBlock& hostState);

// A state that the hosted instance loads by handing these bytes to IComponent::setState.
juce::MemoryBlock hostStateFromComponentState (const juce::MemoryBlock& componentState);

// Every "id" attribute of a component block written as JUCE binary XML (a parameter tree's
// state names its parameters this way); empty for any other block.
juce::StringArray idsInComponentState (const juce::MemoryBlock& componentState);
} // namespace k407host

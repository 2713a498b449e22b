/*
 * Converts between the XML state of a JUCE VST3 host and the component's bare state block, and
 * lists the ids found in such a block. The two conversions mirror each other through the same
 * child element and base64 coding.
 */
#include "ComponentState.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace k407host
{
namespace
{
const juce::String hostStateTag { "VST3PluginState" };
const juce::String componentTag { "IComponent" };

// Visits an element before its children and keeps the first occurrence of each id, so the list
// follows document order without duplicates.
void collectIds (const juce::XmlElement& element, juce::StringArray& ids)
{
    if (element.hasAttribute ("id"))
        ids.addIfNotAlreadyThere (element.getStringAttribute ("id"));

    for (auto* child : element.getChildIterator())
        collectIds (*child, ids);
}
} // namespace

juce::MemoryBlock componentStateFromHostState (const juce::MemoryBlock& hostState)
{
    juce::MemoryBlock component;

    // A failed decoding can leave some bytes behind; the reset makes it look the same to callers
    // as a missing element.
    if (auto xml = juce::AudioProcessor::getXmlFromBinary (hostState.getData(), (int) hostState.getSize()))
        if (auto* child = xml->getChildByName (componentTag))
            if (! component.fromBase64Encoding (child->getAllSubText()))
                component.reset();

    return component;
}

juce::MemoryBlock hostStateFromComponentState (const juce::MemoryBlock& componentState)
{
    juce::XmlElement xml (hostStateTag);
    xml.createNewChildElement (componentTag)->addTextElement (componentState.toBase64Encoding());

    juce::MemoryBlock hostState;
    juce::AudioProcessor::copyXmlToBinary (xml, hostState);
    return hostState;
}

juce::StringArray idsInComponentState (const juce::MemoryBlock& componentState)
{
    juce::StringArray ids;

    if (auto xml = juce::AudioProcessor::getXmlFromBinary (componentState.getData(), (int) componentState.getSize()))
        collectIds (*xml, ids);

    return ids;
}
} // namespace k407host

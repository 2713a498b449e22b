#include "core/StateBlockFile.h"

#include "core/ParameterIds.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace
{
// Real state blocks take a few kilobytes; anything far beyond is not one of ours and is not
// worth loading into memory.
constexpr juce::int64 maximumStateBlockBytes = 16 * 1024 * 1024;
} // namespace

std::unique_ptr<juce::XmlElement> parseStateBlock (const void* data, int sizeInBytes)
{
    auto xml = juce::AudioProcessor::getXmlFromBinary (data, sizeInBytes);

    if (xml == nullptr)
        return {};

    const auto* bytes = static_cast<const char*> (data);
    const auto length = (int) juce::ByteOrder::littleEndianInt (bytes + 4);
    const auto text = juce::String::fromUTF8 (bytes + 8, juce::jmin (sizeInBytes - 8, length)).trimEnd();

    if (! text.endsWithChar ('>'))
        return {};

    return xml;
}

std::unique_ptr<juce::XmlElement> readStateBlockFile (const juce::File& file)
{
    if (file.getSize() > maximumStateBlockBytes)
        return {};

    juce::MemoryBlock bytes;

    if (! file.loadFileAsData (bytes) || bytes.isEmpty())
        return {};

    return parseStateBlock (bytes.getData(), (int) bytes.getSize());
}

bool writeStateBlockFile (const juce::File& file, const juce::XmlElement& element)
{
    juce::MemoryBlock bytes;
    juce::AudioProcessor::copyXmlToBinary (element, bytes);
    return file.replaceWithData (bytes.getData(), bytes.getSize());
}

bool hasStateRoot (const juce::XmlElement& element)
{
    return element.getTagName().equalsIgnoreCase (ids::stateType);
}

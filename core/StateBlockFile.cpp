/*
 * Converts between XML elements and the framework's binary state block, in memory and on disk.
 * Reading passes from readStateBlockBytes to parseStateBlock, which checks the header and then the
 * text before parsing; a refusal at any step yields nullptr.
 */
#include "core/StateBlockFile.h"

#include "core/BoundedFileRead.h"
#include "core/FileReplacement.h"
#include "core/ParameterIds.h"
#include "core/XmlNesting.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace
{
// "VC2!" read as a little-endian 32-bit number: the framework's binary XML marker.
constexpr juce::uint32 binaryXmlMagic = 0x21324356;
} // namespace

std::unique_ptr<juce::XmlElement> parseStateBlock (const void* data, int sizeInBytes)
{
    if (data == nullptr || sizeInBytes <= 8)
        return {};

    const auto* bytes = static_cast<const char*> (data);
    // The header is the marker followed by a four-byte text length. A length above the int range
    // turns negative and is refused below.
    const auto length = (int) juce::ByteOrder::littleEndianInt (bytes + 4);

    if (juce::ByteOrder::littleEndianInt (bytes) != binaryXmlMagic || length <= 0)
        return {};

    // The text the framework's binary XML reader would parse.
    const auto text = juce::String::fromUTF8 (bytes + 8, juce::jmin (sizeInBytes - 8, length));

    // The depth check has to precede parseXML, which it protects from deep nesting.
    if (! text.trimEnd().endsWithChar ('>') || ! isPlainXmlNestedAtMost (text, maximumStateBlockDepth))
        return {};

    return juce::parseXML (text);
}

bool readStateBlockBytes (const juce::File& file, juce::MemoryBlock& bytes)
{
    return readBoundedRegularFile (file, maximumStateBlockBytes, bytes) && ! bytes.isEmpty();
}

std::unique_ptr<juce::XmlElement> readStateBlockFile (const juce::File& file)
{
    juce::MemoryBlock bytes;

    if (! readStateBlockBytes (file, bytes))
        return {};

    // The cast cannot overflow, as the size limit is 16 MiB.
    return parseStateBlock (bytes.getData(), (int) bytes.getSize());
}

bool writeStateBlockFile (const juce::File& file, const juce::XmlElement& element)
{
    // The whole block is built in memory before the file is touched.
    juce::MemoryBlock bytes;
    juce::AudioProcessor::copyXmlToBinary (element, bytes);
    return replaceFileKeepingItsKind (file, bytes.getData(), bytes.getSize());
}

bool hasStateRoot (const juce::XmlElement& element)
{
    return element.getTagName().equalsIgnoreCase (ids::stateType);
}

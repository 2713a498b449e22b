#pragma once

#include <juce_core/juce_core.h>

#include <string>

// Test-side construction of state blocks byte by byte, independent of the code under test:
// "VC2!", the 32-bit little-endian length of the XML text, the text, a zero byte.
inline std::string stateBlock (const juce::String& elementText)
{
    const auto xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?> " + elementText;
    const auto length = (juce::uint32) xml.getNumBytesAsUTF8();

    std::string bytes ("VC2!");
    for (int shift = 0; shift < 32; shift += 8)
        bytes += (char) ((length >> shift) & 0xff);

    bytes += xml.toStdString();
    bytes += '\0';
    return bytes;
}

inline void writeBytes (const juce::File& file, const std::string& bytes)
{
    file.getParentDirectory().createDirectory();
    file.deleteFile();
    file.create();
    file.appendData (bytes.data(), bytes.size());
}

inline std::string readBytes (const juce::File& file)
{
    juce::MemoryBlock block;
    file.loadFileAsData (block);
    return block.isEmpty() ? std::string() : std::string (static_cast<const char*> (block.getData()), block.getSize());
}

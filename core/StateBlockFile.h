#pragma once

#include <juce_core/juce_core.h>

#include <memory>

// A preset file holds exactly the state block the host stores: the framework's binary XML form.

// The element of a state block, or nullptr when the bytes are not a complete state block. The
// framework's parser takes a text cut off inside its root's start tag for a whole, empty element;
// such a block is refused here, so a truncated block never stands in for a state.
std::unique_ptr<juce::XmlElement> parseStateBlock (const void* data, int sizeInBytes);

// The file's element, or nullptr when the file is missing, unreadable, empty, implausibly large or
// not a state block.
std::unique_ptr<juce::XmlElement> readStateBlockFile (const juce::File& file);

// Replaces the file in one step with the element's state block; false when nothing was written.
bool writeStateBlockFile (const juce::File& file, const juce::XmlElement& element);

// True when the element is the root of this system's state, whose tag is compared regardless of case.
bool hasStateRoot (const juce::XmlElement& element);

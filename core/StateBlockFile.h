#pragma once

#include <juce_core/juce_core.h>

#include <memory>

// A preset file holds exactly the state block the host stores: the framework's binary XML form.

// Elements of a state block nest no deeper than this (the root is level 1); real ones use two.
constexpr int maximumStateBlockDepth = 16;

// Real state blocks take a few kilobytes; anything far beyond is not one of ours.
constexpr juce::int64 maximumStateBlockBytes = 16 * 1024 * 1024;

// The element of a state block, or nullptr when the bytes are not a complete state block of plain
// XML nested at most maximumStateBlockDepth deep (deeper nesting would exhaust the parser's
// stack). The framework's parser takes a text cut off inside its root's start tag for a whole,
// empty element; such a block is refused here, so a truncated block never stands in for a state.
std::unique_ptr<juce::XmlElement> parseStateBlock (const void* data, int sizeInBytes);

// The bytes of a file that may hold a state block: false, with `bytes` empty, unless the file is a
// regular file (also behind a link) of 1 to maximumStateBlockBytes bytes that could be read whole.
bool readStateBlockBytes (const juce::File& file, juce::MemoryBlock& bytes);

// The file's element, or nullptr when readStateBlockBytes refuses the file or its bytes are not a
// state block.
std::unique_ptr<juce::XmlElement> readStateBlockFile (const juce::File& file);

// Replaces the file in one step with the element's state block, keeping a link a link and the
// file's permissions, and leaving a file that may not be written as it is (replaceFileKeepingItsKind);
// false when nothing was written.
bool writeStateBlockFile (const juce::File& file, const juce::XmlElement& element);

// True when the element is the root of this system's state, whose tag is compared regardless of case.
bool hasStateRoot (const juce::XmlElement& element);

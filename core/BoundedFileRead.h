#pragma once

#include <juce_core/juce_core.h>

// Reads a whole file into `destination` only when it is a regular file (a link is followed, and
// what it points at must be one too) of at most `maximumBytes`. Folders, pipes, sockets and devices
// are never opened for reading, so nothing here can wait on a writer or read without end. False,
// with `destination` left empty, for anything else or a failed read.
bool readBoundedRegularFile (const juce::File& file, juce::int64 maximumBytes, juce::MemoryBlock& destination);

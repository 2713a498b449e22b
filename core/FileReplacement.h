#pragma once

#include <juce_core/juce_core.h>

// Replaces a file's content in one step, through a hidden temporary file beside it. A new file is
// simply created. An existing one keeps what the user made of it: a link stays a link (the file
// it points to is replaced, in that file's own folder), the file keeps its permissions (and its
// owner, where that can be set), and a file that may not be written, or that is not a regular
// file, is left as it is. False when nothing was written.
bool replaceFileKeepingItsKind (const juce::File& file, const void* data, size_t size);

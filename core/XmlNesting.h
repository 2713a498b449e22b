#pragma once

#include <juce_core/juce_core.h>

// The framework's XML parser recurses once per level of nesting (and once more per element that an
// entity expands to), so a document from outside must be measured before it is parsed. This is
// a single linear pass that accepts only plain XML as the framework writes it: an optional
// header, comments and processing instructions between nodes, elements whose attribute values are
// quoted, text and CDATA; no DTD, and no entity references other than the five predefined ones
// and numeric references to characters. Anything else is refused, and so is an element more than
// `maximumDepth` levels deep (the root is level 1). Passing text parses in the framework exactly as
// it is read here.
bool isPlainXmlNestedAtMost (const juce::String& text, int maximumDepth);

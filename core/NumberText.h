#pragma once

#include <juce_core/juce_core.h>

// Decimal numbers in texts from outside (state blocks, typed values), read the way the framework's
// number reader reads them.
namespace numbertext
{
// The length of the decimal number at the start of the text (optional sign, digits with an optional
// decimal point or a point followed by digits, optional exponent), or of a signed "inf" in any
// letter case; 0 when the text does not start with one. "nan" is not a number here.
int leadingNumberLength (const juce::String& text);

// True when the text, without surrounding whitespace, is one such number and its value is finite.
bool isFiniteNumber (const juce::String& text);
} // namespace numbertext

#pragma once

#include <juce_graphics/juce_graphics.h>

namespace LAFs
{
// The image embedded under the given file name ("button_style_2.png"), decoded once through the image
// cache and shared; a null image when nothing is embedded under that name.
juce::Image embeddedImage (const juce::String& fileName);
} // namespace LAFs

/*
 * Cuts single frames out of a strip image and compares two images pixel by pixel, ending at the
 * first difference.
 */
#pragma once

#include <juce_graphics/juce_graphics.h>

// Frame `index` of a vertical strip of `frameCount` equal frames.
inline juce::Image stripFrame (const juce::Image& strip, int frameCount, int index)
{
    // The division rounds down: 100 rows in 3 frames give 33 each, leaving the last row out.
    const auto height = strip.getHeight() / frameCount;
    return strip.getClippedImage ({ 0, index * height, strip.getWidth(), height });
}

inline bool samePixels (const juce::Image& a, const juce::Image& b)
{
    if (a.getBounds() != b.getBounds())
        return false;

    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                return false;

    return true;
}

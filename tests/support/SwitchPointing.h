#pragma once

#include <juce_graphics/juce_graphics.h>

#include <optional>

// Mean position of the pixels in an area of a painted panel that pass a test of their colour: where
// a lever's stem stands or a switch's lit face lies.
template <typename IsLit>
std::optional<juce::Point<float>> litCentre (const juce::Image& image, juce::Rectangle<int> area, IsLit&& isLit)
{
    double sumX = 0.0, sumY = 0.0;
    int count = 0;

    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (isLit (image.getPixelAt (x, y)))
            {
                sumX += x + 0.5;
                sumY += y + 0.5;
                ++count;
            }

    if (count == 0)
        return std::nullopt;

    return juce::Point<float> ((float) (sumX / count), (float) (sumY / count));
}

// The lever's stem and the switches' lit captions: near white, and the gold of a selected face.
inline bool isLeverStem (juce::Colour c)
{
    return c.getRed() >= 0xe8 && c.getGreen() >= 0xe8 && c.getBlue() >= 0xe8;
}

inline bool isGoldCaption (juce::Colour c)
{
    return c.getRed() > 0xc0 && c.getGreen() > 0x90 && c.getGreen() < 0xc8 && c.getBlue() < 0x60;
}

#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The rule by which every panel places what it lays out. A panel writes its rectangles in a design
// space of twice its base size (1568 units across for the 784-unit base width, twice its design
// height down); on a panel of W x H pixels a design value x becomes x * 0.5 * W / baseWidth across
// and y * 0.5 * H / baseHeight down.
struct DesignScale
{
    float baseWidth = 784.0f;
    float baseHeight = 0.0f;
    float pixelWidth = 0.0f;
    float pixelHeight = 0.0f;

    float x (float designX) const { return baseWidth > 0.0f ? designX * 0.5f * pixelWidth / baseWidth : 0.0f; }
    float y (float designY) const { return baseHeight > 0.0f ? designY * 0.5f * pixelHeight / baseHeight : 0.0f; }

    // In pixels, as floats (for areas that are painted).
    juce::Rectangle<float> toPixels (juce::Rectangle<float> design) const
    {
        return { x (design.getX()), y (design.getY()), x (design.getWidth()), y (design.getHeight()) };
    }

    // In whole pixels, each value truncated toward zero (for component bounds).
    juce::Rectangle<int> toBounds (juce::Rectangle<float> design) const
    {
        const auto area = toPixels (design);
        return { (int) area.getX(), (int) area.getY(), (int) area.getWidth(), (int) area.getHeight() };
    }

    static DesignScale forComponent (const juce::Component& panel, float designHeight, float designWidth = 784.0f)
    {
        return { designWidth, designHeight, (float) panel.getWidth(), (float) panel.getHeight() };
    }
};

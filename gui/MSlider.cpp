/*
 * Limits where the slider reacts to the mouse, working from fractions of its current size so that
 * the area follows a resize.
 */
#include "gui/MSlider.h"

MSlider::MSlider (const juce::String& name)
    : juce::Slider (name)
{
}

bool MSlider::hitTest (int x, int y)
{
    const auto width = (float) getWidth();
    const auto height = (float) getHeight();
    const auto px = (float) x;
    const auto py = (float) y;

    if (hitMode == rectangle)
        return px >= width * rectangleX && py >= height * rectangleY && px < width * rectangleX + width * rectangleWidth
               && py < height * rectangleY + height * rectangleHeight;

    if (hitMode == circleAndLabelStrip)
    {
        labelStrip = { width * labelStripX, height * labelStripY, width * labelStripWidth, height * labelStripHeight };
        const auto radius = (float) juce::jmin (getHeight() / 2, getWidth() / 2) * radiusFactor;
        // With default factors, a 100 by 130 slider reacts within 50 pixels of (50, 65), and also
        // in its label strip from y = 104 down.
        const auto dx = px - width * 0.5f * centreMultiplierX;
        const auto dy = py - height * 0.5f * centreMultiplierY;
        return radius * radius >= dx * dx + dy * dy || labelStrip.contains (px, py);
    }

    return true;
}

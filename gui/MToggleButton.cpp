/*
 * Accepts the mouse only inside a fractional area of the button; the left and top edges belong to
 * it, the right and bottom do not.
 */
#include "gui/MToggleButton.h"

MToggleButton::MToggleButton (const juce::String& name)
    : juce::ToggleButton (name)
{
}

bool MToggleButton::hitTest (int x, int y)
{
    const auto width = (float) getWidth();
    const auto height = (float) getHeight();
    const auto px = (float) x;
    const auto py = (float) y;
    return px >= width * areaX && py >= height * areaY && px < width * areaX + width * areaWidth && py < height * areaY + height * areaHeight;
}

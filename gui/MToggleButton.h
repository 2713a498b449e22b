#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The toggle button of the image buttons; only a rectangle of its box, given as fractions of its size,
// reacts to the mouse, so a caption drawn beside the lamp stays inert.
class MToggleButton : public juce::ToggleButton
{
public:
    explicit MToggleButton (const juce::String& name);

    bool hitTest (int x, int y) override;

    float areaX = 0.0f, areaY = 0.0f, areaWidth = 1.0f, areaHeight = 1.0f;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MToggleButton)
};

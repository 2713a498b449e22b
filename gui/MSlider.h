#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The slider of every knob and switch. It can narrow the area that reacts to the mouse to a rectangle,
// or to a circle plus the strip of its value label, so neighbouring controls whose boxes overlap do not
// steal each other's clicks.
class MSlider : public juce::Slider
{
public:
    enum HitMode
    {
        wholeBounds = 0,
        rectangle = 1,
        circleAndLabelStrip = 2
    };

    explicit MSlider (const juce::String& name);

    bool hitTest (int x, int y) override;

    int hitMode = wholeBounds;
    // Rectangle mode: the area as fractions of the slider's size.
    float rectangleX = 1.0f, rectangleY = 1.0f, rectangleWidth = 1.0f, rectangleHeight = 1.0f;
    // Circle mode: centre = half the size times these multipliers; radius = the smaller half times the factor.
    float centreMultiplierX = 1.0f, centreMultiplierY = 1.0f;
    float radiusFactor = 1.0f;
    float labelStripX = 0.1f, labelStripY = 0.8f, labelStripWidth = 0.8f, labelStripHeight = 0.2f;

private:
    juce::Rectangle<float> labelStrip;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MSlider)
};

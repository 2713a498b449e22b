#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// What every panel does to a control it shows: gives it its look, makes it a visible child and
// listens to it. A toggle flips its state on every click; a slider is a rotary dragged either way.
namespace panelControls
{
template <typename Panel>
void attachToggle (Panel& panel, juce::Button& button, juce::LookAndFeel& look)
{
    button.setClickingTogglesState (true);
    button.setLookAndFeel (&look);
    panel.addAndMakeVisible (button);
    button.addListener (&panel);
}

template <typename Panel>
void attachRotary (Panel& panel, juce::Slider& slider, juce::LookAndFeel& look)
{
    slider.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
    slider.setLookAndFeel (&look);
    slider.addListener (&panel);
    panel.addAndMakeVisible (slider);
}
} // namespace panelControls

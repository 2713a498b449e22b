#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// A one-line message in a dark rounded box at the centre of its bounds: it fades in, stays for four
// seconds and fades out. It never takes the mouse.
class ToastMessage : public juce::Component,
                     public juce::MultiTimer
{
public:
    enum TimerIds
    {
        fadeInTimer = 0,
        holdTimer = 1,
        fadeOutTimer = 2
    };

    ToastMessage();

    void show (const juce::String& message);

    void paintOverChildren (juce::Graphics&) override;
    void timerCallback (int timerID) override;

    bool isShowing() const { return showing; }
    float getAlpha() const { return alpha; }
    const juce::String& getText() const { return text; }

private:
    bool showing = false;
    float alpha = 0.0f;
    juce::String text;
    juce::Rectangle<int> box;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ToastMessage)
};

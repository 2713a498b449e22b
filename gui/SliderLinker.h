#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Makes one slider follow the other: mirrored (their sum stays constant) while linked or while Shift is
// held, in parallel (their difference stays constant) while Shift and Alt are held. Each move is measured
// from the values captured when the gesture or the modifier mode began. Only the user's own gestures on
// a slider (mouse, wheel, typed text: everything the slider reports between a drag start and its end)
// move the other one; values set from outside, such as a parameter attachment applying a loaded state,
// leave the pair alone. The component part is never shown; it only listens to the sliders' mouse
// presses. It must be destroyed before its sliders.
class SliderLinker : public juce::Component,
                     public juce::Slider::Listener
{
public:
    SliderLinker (juce::Slider& first, juce::Slider& second);
    ~SliderLinker() override;

    void setLinked (bool shouldBeLinked);
    bool isLinked() const { return linked; }

    void mouseDown (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override {}
    void sliderValueChanged (juce::Slider*) override;
    void sliderDragStarted (juce::Slider*) override;
    void sliderDragEnded (juce::Slider*) override;

private:
    void captureStarts();
    void beginGesture();

    juce::Slider& firstSlider;
    juce::Slider& secondSlider;
    bool linked = false;
    const bool mirrorWhenLinked = true;
    const bool secondDrivesFirst = true;
    float firstStart = 0.0f, secondStart = 0.0f;
    bool lastMirrored = false, lastParallel = false;
    juce::Slider* gestureSlider = nullptr;
    juce::NotificationType notification = juce::sendNotification;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SliderLinker)
};

#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// A black veil over the whole editor that fades in, runs its action at full opacity (where the relayout
// it hides happens), and fades out again. It never takes the mouse.
class TransitionComponent : public juce::Component,
                            public juce::MultiTimer
{
public:
    enum TimerIds
    {
        fadeInTimer = 0,
        actionTimer = 1,
        fadeOutTimer = 2
    };

    TransitionComponent();

    // Shows the veil on top of the parent and fades in from the current opacity, so a transition
    // started while another one runs continues from where that one stands.
    void start (juce::Component& parent);

    void paintOverChildren (juce::Graphics&) override;
    void timerCallback (int timerID) override;

    float getAlpha() const { return alpha; }

    // Run once per transition at full opacity; an empty action does nothing.
    std::function<void()> action;

    static constexpr int stepMs = 5;

private:
    float alpha = 0.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TransitionComponent)
};

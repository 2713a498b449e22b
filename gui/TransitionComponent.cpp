/*
 * Darkens the parent in steps of 0.1, calls the action one tick after full black, then lightens
 * again. Each phase has its own timer and hands over to the next.
 */
#include "gui/TransitionComponent.h"

TransitionComponent::TransitionComponent()
{
    setOpaque (false);
    setInterceptsMouseClicks (false, false);
}

void TransitionComponent::start (juce::Component& parent)
{
    if (getParentComponent() != &parent)
        parent.addChildComponent (this);

    setVisible (true);
    toFront (false);
    setBounds (0, 0, parent.getWidth(), parent.getHeight() * 3);
    stopTimer (actionTimer);
    stopTimer (fadeOutTimer);
    startTimer (fadeInTimer, stepMs);
}

void TransitionComponent::paintOverChildren (juce::Graphics& g)
{
    if (alpha <= 0.0f)
        return;

    // The byte type picks the 0 to 255 overload of withAlpha; an opacity of 0.4 becomes 102.
    const auto alphaByte = alpha >= 1.0f ? (juce::uint8) 255 : (juce::uint8) juce::roundToInt (alpha * 255.0f);
    g.fillAll (juce::Colours::black.withAlpha (alphaByte));
}

void TransitionComponent::timerCallback (int timerID)
{
    if (timerID == fadeInTimer)
    {
        alpha += 0.1f;

        if (alpha >= 1.0f)
        {
            alpha = 1.0f;
            stopTimer (fadeInTimer);
            startTimer (actionTimer, stepMs);
        }
    }
    else if (timerID == actionTimer)
    {
        stopTimer (actionTimer);
        // Started before the action runs, so an action that calls start() stops this timer and
        // fades in again; started afterwards, it would leave both fades running against each
        // other.
        startTimer (fadeOutTimer, stepMs);

        if (action != nullptr)
            action();
    }
    else if (timerID == fadeOutTimer)
    {
        alpha -= 0.1f;

        if (alpha <= 0.0f)
        {
            alpha = 0.0f;
            stopTimer (fadeOutTimer);
        }
    }

    repaint();
}

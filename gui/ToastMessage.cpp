/*
 * Fades a message in, holds it and fades it out with three timers, one running at a time: each
 * phase ends by stopping its own timer, and the first two then start the next. The timers step the
 * opacity that the painting reads.
 */
#include "gui/ToastMessage.h"

namespace
{
constexpr int fadeInMs = 25;
constexpr int holdMs = 4000;
constexpr int fadeOutMs = 25;
} // namespace

ToastMessage::ToastMessage()
{
    setOpaque (false);
    setInterceptsMouseClicks (false, false);
}

void ToastMessage::show (const juce::String& message)
{
    text = message;
    showing = true;
    alpha = 0.0f;
    // A hold left running from an earlier message would start the fade-out of this one too soon.
    stopTimer (holdTimer);
    stopTimer (fadeOutTimer);
    startTimer (fadeInTimer, fadeInMs);
}

void ToastMessage::paintOverChildren (juce::Graphics& g)
{
    if (! showing)
        return;

    box = { (int) ((float) getWidth() / 2.0f - 300.0f), (int) ((float) getHeight() / 2.0f - 12.5f), 600, 25 };
    g.setColour (juce::Colours::black.withAlpha (alpha * 0.8f));
    g.fillRoundedRectangle (box.toFloat(), 5.0f);
    g.setColour (juce::Colours::white.withAlpha (alpha));
    g.setFont (17.5f);
    g.drawText (text, box, juce::Justification::centred, true);
}

void ToastMessage::timerCallback (int timerID)
{
    if (timerID == fadeInTimer)
    {
        alpha += 0.2f;

        if (alpha >= 1.0f)
        {
            alpha = 1.0f;
            stopTimer (fadeInTimer);
            startTimer (holdTimer, holdMs);
        }
    }
    else if (timerID == holdTimer)
    {
        stopTimer (holdTimer);
        startTimer (fadeOutTimer, fadeOutMs);
    }
    else if (timerID == fadeOutTimer)
    {
        alpha -= 0.2f;

        // The steps run 0.8, 0.6, 0.4, 0.2, 0; the limit lies between the last two, so a rounding
        // remainder adds no sixth tick.
        if (alpha <= 0.1f)
        {
            stopTimer (fadeOutTimer);
            showing = false;
            text.clear();
            alpha = 0.0f;
        }
    }

    repaint (box);
}

/*
 * Polls the getters on a timer, smooths the reading and draws it as a number over an image. Each
 * tick sets a target and moves the ramp on; paint only reads the ramp's current value.
 */
#include "gui/BWLimiterGRMeter.h"

#include "gui/EmbeddedImages.h"

namespace meters
{
namespace
{
// 220.5 truncated to 220 steps. A tick takes 102 of them (1 + 1 + 100), so a ramp that isn't
// restarted ends on the third tick.
constexpr int rampSteps = (int) (0.005 * 44100.0);
constexpr int restTicks = 10;

float read (const BWLimiterGRMeter::Getter& getter)
{
    // An empty getter or a reading that is not finite counts as 0, so neither can reach the ramp.
    const auto value = getter != nullptr ? getter() : 0.0f;
    return std::isfinite (value) ? value : 0.0f;
}
} // namespace

BWLimiterGRMeter::BWLimiterGRMeter (std::array<Getter, 3> valueGetters)
    : getters (std::move (valueGetters)),
      background (LAFs::embeddedImage ("limiter_meter_background.png"))
{
    displayed.reset (rampSteps);
    displayed.setCurrentAndTargetValue (0.0f);
}

void BWLimiterGRMeter::visibilityChanged()
{
    updateTimer();
}

void BWLimiterGRMeter::parentHierarchyChanged()
{
    updateTimer();
}

void BWLimiterGRMeter::updateTimer()
{
    if (! isShowing())
        stopTimer (0);
    else if (! isTimerRunning (0))
        startTimer (0, refreshMs);
}

void BWLimiterGRMeter::timerCallback (int timerID)
{
    if (timerID != 0)
        return;

    // The floor stays clear of the initial lastReading of -99, so the first tick always counts as
    // a change.
    const auto reading = juce::jmax (0.001f, read (getters[0]));
    const auto whole = (int) read (getters[2]);

    if (reading != lastReading)
    {
        displayed.setTargetValue (reading);
        unchangedTicks = 0;
    }
    else if (++unchangedTicks > restTicks && whole == lastWholeReading)
    {
        // Reached on the 11th unchanged tick at the earliest, about 440 ms at 40 ms per tick.
        displayed.setTargetValue (0.0f);
    }

    // Tested before the tick's other 101 steps: a fall from 5 still repaints on the tick that
    // lands on 0, and the later paint shows that 0.
    if (std::abs (displayed.getNextValue()) >= 0.005f)
        repaint();

    displayed.getNextValue();
    displayed.skip (100);
    lastReading = reading;
    lastWholeReading = whole;
}

void BWLimiterGRMeter::resized()
{
    const auto w = (float) getWidth(), h = (float) getHeight();
    textArea = { 0.05f * w, 0.0f, w, h };
    imageArea = { 0.0f, 0.0f, w, h };
    font.setHeight (juce::jmax (0.1f, 0.86f * h));
}

void BWLimiterGRMeter::paint (juce::Graphics& g)
{
    if (background.isValid())
        g.drawImage (background, imageArea, juce::RectanglePlacement::centred);

    g.setColour (juce::Colour (0xff32cd32));
    g.setFont (font.withHorizontalScale (0.65f));
    g.drawFittedText (juce::String (displayed.getCurrentValue(), 1), textArea.toNearestInt(), juce::Justification::centred, 1);
}
} // namespace meters

#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace LAFs
{
// Look of one image button: draws the off or on frame of its style's strip into the box its panel
// gives it, switches a momentary button off after release, blinks, and shows an unlit (dark) look.
// The component part is never shown; it only listens to the button's mouse events.
class ButtonLAF : public juce::Component,
                  public juce::LookAndFeel_V4,
                  public juce::MultiTimer,
                  public juce::Button::Listener
{
public:
    ButtonLAF (int styleIndex, bool blink, bool momentary);
    ~ButtonLAF() override;

    void setGeometry (float boxWidth, float boxHeight, float drawWidth, float drawHeight, float centreX, float centreY);
    // 0: normal looks, any other value: unlit looks; -1 keeps the current state.
    void setLit (int state);
    void setCompareImage (bool slotBActive);
    void setLinkedSliderValue (const juce::Slider& slider);

    void mouseUp (const juce::MouseEvent&) override;
    void drawToggleButton (juce::Graphics&, juce::ToggleButton&, bool highlighted, bool down) override;
    void timerCallback (int timerID) override;
    void buttonClicked (juce::Button*) override {}

    int momentaryDelayMs = 300;

private:
    enum TimerIds
    {
        momentaryTimer = 3,
        blinkTimer = 4
    };

    void loadImages (int style);
    void repaintButton();
    bool hasDarkLook() const;
    void drawLook (juce::Graphics&, const juce::Image&) const;

    const int styleIndex;
    int unlitState = 0;
    const bool blink;
    bool blinkPhase = true;
    const bool momentary;
    juce::Component::SafePointer<juce::Button> attachedButton;
    bool needsAttach = true;
    int frameCount;
    juce::Array<juce::Image> frames;
    juce::Image strip;
    juce::Image offLook, onLook;
    juce::Image zeroGainLook;
    juce::Image darkLook;
    float boxWidth = 90.0f, boxHeight = 90.0f;
    float drawWidth = 0.0f, drawHeight = 0.0f;
    float centreX = 0.0f, centreY = 0.0f;
    juce::Rectangle<float> drawRectangle;
    float linkedSliderValue = 0.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ButtonLAF)
};
} // namespace LAFs

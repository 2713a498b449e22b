#pragma once

#include "gui/EmbeddedImages.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace LAFs
{
// Look of one rotary slider: a film-strip knob or lever (variant 0), a row of lamp buttons selected by
// clicking (variant 1), a multi-position switch stepped by clicking (variant 2) or a value display edited
// by double-click (variant 3). It also fades the value label in while the knob is hovered and switches
// drags to velocity mode with Ctrl or the right button. The component part is never shown; it only
// listens to the slider's mouse and key events.
class SliderLAF : public juce::Component,
                  public juce::LookAndFeel_V4,
                  public juce::MultiTimer,
                  public juce::Label::Listener,
                  public juce::KeyListener,
                  public juce::Slider::Listener
{
public:
    SliderLAF (int styleIndex, int variant);
    ~SliderLAF() override;

    // Sizes in pixels, fractions unscaled; a 0 keeps the earlier image size or fraction.
    void setGeometry (float boxWidth, float boxHeight, float imageWidth, float imageHeight, float centreXFraction, float centreYFraction);
    void setLit (bool unlit);

    void mouseMove (const juce::MouseEvent&) override;
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override {}
    void mouseUp (const juce::MouseEvent&) override {}
    void mouseDoubleClick (const juce::MouseEvent&) override;

    void fillTextEditorBackground (juce::Graphics&, int width, int height, juce::TextEditor&) override;
    void drawTextEditorOutline (juce::Graphics&, int, int, juce::TextEditor&) override {}

    void drawRotarySlider (juce::Graphics&, int x, int y, int width, int height, float sliderPos, float startAngle, float endAngle,
                           juce::Slider&) override;
    juce::Label* createSliderTextBox (juce::Slider&) override;
    juce::Slider::SliderLayout getSliderLayout (juce::Slider&) override;

    void timerCallback (int timerID) override;

    void labelTextChanged (juce::Label*) override {}
    void editorShown (juce::Label*, juce::TextEditor&) override {}
    void editorHidden (juce::Label*, juce::TextEditor&) override;

    using juce::Component::keyPressed;
    bool keyPressed (const juce::KeyPress&, juce::Component*) override { return false; }

    void sliderValueChanged (juce::Slider*) override {}

    // Cleared by the panel before the first paint for controls without a value label.
    bool labelEnabled = true;

private:
    enum TimerIds
    {
        fadeInTimer = 0,
        fadeOutTimer = 1,
        hoverCheckTimer = 2
    };

    void loadImages (int style);
    void attach (juce::Slider&);
    void updateGeometry();
    void drawLampButtons (juce::Graphics&, int value);
    void drawLampRow (juce::Graphics&, int value);
    void drawImage (juce::Graphics&, const juce::Image&, juce::Rectangle<float> target) const;
    void clickLampButtons (const juce::MouseEvent&, juce::Point<float> position);
    void clickLampRow (const juce::MouseEvent&, juce::Point<float> position);
    void stepSwitch (const juce::MouseEvent&);
    void startFadeIn();
    bool hasActiveLabel() const;

    const int styleIndex;
    const int variant;
    int unlitFlag = 0;
    int positionCount = 3;
    int frameCount = 0;
    FilmStrip frames;
    juce::Image zeroMarker;
    juce::Array<juce::Image> firstLampPair, secondLampPair, thirdLampPair;
    juce::Image darkLamp;
    float boxWidth = 90.0f, boxHeight = 90.0f;
    float imageWidth = 0.0f, imageHeight = 0.0f;
    float centreXFraction = 0.0f, centreYFraction = 0.0f;
    juce::Rectangle<float> drawRectangle;
    juce::Rectangle<float> firstArea, secondArea, thirdArea;
    bool needsAttach = true;
    juce::Component::SafePointer<juce::Slider> attachedSlider;
    juce::Component::SafePointer<juce::Label> valueLabel;
    juce::Font labelFont { 17.0f, juce::Font::plain };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SliderLAF)
};
} // namespace LAFs

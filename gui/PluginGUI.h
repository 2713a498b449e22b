#pragma once

#include "gui/BarGUI.h"
#include "gui/ButtonLAF.h"
#include "gui/FXGUI.h"
#include "gui/HeldModifiers.h"
#include "gui/MSlider.h"
#include "gui/MainGUI.h"
#include "gui/SliderLAF.h"
#include "gui/TransitionComponent.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <functional>
#include <memory>

class PluginProcessor;

// The content of the editor window: header strip, tape-deck panel (collapsible), main panel, and the
// lower effects bar (collapsible) or a footer strip in its place; the two expand toggles, the hiss knob
// with its dot, and the fade veil that hides a relayout. While Ctrl and Alt are held, each listed knob
// the mouse passes over is switched off until both keys are released.
class PluginGUI : public juce::Component,
                  public juce::Button::Listener,
                  public juce::Slider::Listener,
                  public juce::MultiTimer
{
public:
    enum TimerIds
    {
        knobDisableTimer = 8
    };

    static constexpr int knobDisableMs = 20;
    static constexpr float deckDesignHeight = 330.0f;
    static constexpr float lowerBarDesignHeight = 177.0f;
    static constexpr float footerDesignHeight = 20.0f;

    explicit PluginGUI (PluginProcessor&);
    ~PluginGUI() override;

    // Design height of the content for the given layout (787, 457, 630 or 300).
    static float designHeightFor (bool deckExpanded, bool lowerBarShown);

    void mouseDown (const juce::MouseEvent&) override {}
    void mouseUp (const juce::MouseEvent&) override {}
    void paint (juce::Graphics&) override;
    void paintOverChildren (juce::Graphics&) override;
    void resized() override;
    void buttonClicked (juce::Button*) override {}
    void sliderValueChanged (juce::Slider*) override;
    void timerCallback (int timerID) override;

    void dimControlPairUnderMouse (juce::Component* a, juce::Component* b);
    void restoreControlPair (juce::Component* a, juce::Component* b);

    // The parameter IDs of the knobs that Ctrl+Alt hovering switches off.
    static const std::array<juce::String, 13>& dimmableKnobs();

    // The knob of that name (its parameter ID) in this panel or any panel inside it.
    juce::Component* findControl (const juce::String& name);

    bool isDeckExpanded() const { return expandFxToggle.getToggleState(); }
    bool isLowerBarShown() const { return lowBarToggle.getToggleState(); }

    // Whether the mouse is over a control; tests replace it, as they have no mouse.
    std::function<bool (juce::Component&)> isMouseOverControl = [] (juce::Component& c) { return c.isMouseOver (true); };

    // The keys held now, asked at every tick, so a release shows within one tick without any event
    // reaching the editor; tests replace it, as they have no keyboard.
    std::function<juce::ModifierKeys()> heldModifiers = [this] { return keyboard.now(); };

private:
    void attachButton (juce::Button&, LAFs::ButtonLAF&);
    void attachSlider (juce::Slider&, LAFs::SliderLAF&);
    juce::Rectangle<float> hissDotDesignArea() const;

    PluginProcessor& processor;
    HeldModifiers keyboard;

public:
    LAFs::ButtonLAF expandFxLook { 46, false, false }, lowBarLook { 47, false, false };
    juce::ToggleButton expandFxToggle, lowBarToggle;
    TransitionComponent transition;
    FXGUI deckPanel;
    MainGUI mainPanel;
    BarGUI lowerBar;

private:
    juce::Image hissDot;
    juce::Rectangle<float> hissDotArea;

public:
    LAFs::SliderLAF hissLook { 9, 0 };
    MSlider hissSlider;

private:
    // Scaled once per size, so a repaint only copies pixels.
    juce::Image header, footer, scaledHeader, scaledFooter;
    std::unique_ptr<juce::SliderParameterAttachment> hissAttachment;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginGUI)
};

#pragma once

#include "gui/ButtonLAF.h"
#include "gui/TapeFXAnimation.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>

class PluginProcessor;

// The tape-deck panel: the picture of the deck with eight lamps that follow bypass, the tape
// switches and the host transport, the moving parts over it (TapeFXAnimation), and four invisible
// click areas over the deck buttons POWER, 30 IPS, SYNC and PRE that drive the editor's bypass
// toggle and the main panel's tape-speed and tape-mode switches. It owns no parameter.
class FXGUI : public juce::AudioProcessorEditor,
              public juce::Button::Listener,
              public juce::Slider::Listener,
              public juce::MultiTimer
{
public:
    explicit FXGUI (PluginProcessor&);
    ~FXGUI() override;

    void mouseDown (const juce::MouseEvent&) override {}
    void mouseUp (const juce::MouseEvent&) override {}
    void paint (juce::Graphics&) override;
    void paintOverChildren (juce::Graphics&) override {}
    void resized() override;
    void buttonClicked (juce::Button*) override;
    void sliderValueChanged (juce::Slider*) override {}
    void timerCallback (int timerID) override;

    // The controls of other panels that the click areas drive, handed over by their owners once
    // they exist. A control that is never handed over, or has gone, is simply not driven.
    void setBypassButton (juce::Button* editorBypass);
    void setSpeedSwitch (juce::Slider* tapeSpeedSwitch);
    void setModeSwitch (juce::Slider* tapeModeSwitch);

    // The owners keep these two click areas in step with the state: POWER on while bypass is off,
    // 30 IPS on while the speed switch stands at 15 IPS. Setting the state an area already has does
    // nothing, so the two never loop.
    juce::ToggleButton& getPowerArea() { return powerArea; }
    juce::ToggleButton& getSpeedArea() { return speedArea; }

    TapeFXAnimation& getAnimation() { return animation; }

    enum Lamp
    {
        powerLamp,
        speedLamp,
        loadLamp,
        preLamp,
        playLamp,
        recordLamp,
        stopLamp,
        syncLamp,
        lampCount
    };

private:
    void attachButton (juce::ToggleButton& area, LAFs::ButtonLAF& look);
    void placeButton (float x, float y, float w, float h, juce::ToggleButton& area, LAFs::ButtonLAF& look);
    bool isLampLit (int lamp) const;

    juce::Component::SafePointer<juce::Button> bypassButton;
    LAFs::ButtonLAF powerLook { 0, false, false };
    juce::ToggleButton powerArea;
    juce::Component::SafePointer<juce::Slider> speedSwitch;
    LAFs::ButtonLAF speedLook { 0, false, false };
    juce::ToggleButton speedArea;
    juce::Component::SafePointer<juce::Slider> modeSwitch;
    LAFs::ButtonLAF preLook { 0, false, false }, syncLook { 0, false, false };
    juce::ToggleButton preArea, syncArea;
    juce::Image deckImage;
    std::array<juce::Image, lampCount> lampImages;
    std::array<juce::Rectangle<float>, lampCount> lampAreas;
    PluginProcessor& pluginProcessor;
    TapeFXAnimation animation;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FXGUI)
};

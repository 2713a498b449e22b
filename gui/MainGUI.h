#pragma once

#include "gui/BWLimiterGRMeter.h"
#include "gui/BandGUI.h"
#include "gui/ButtonLAF.h"
#include "gui/IOMeter.h"
#include "gui/MSlider.h"
#include "gui/MToggleButton.h"
#include "gui/SliderLAF.h"
#include "gui/SliderLinker.h"
#include "gui/StaticRCComponent.h"
#include "gui/ToastMessage.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <memory>

class PluginProcessor;

// The tape machine's front panel: the two VU meters, input and output with their link, the shelves and
// bias ranges with their switches, PRE/POST, and the tape mode, formula and speed switches. It also
// flips the hidden "infodump" parameter after the editor has changed a stored value, so the host marks
// its project as changed, and shows the unlit looks while the plug-in is bypassed.
//
// The band pages with their selector, the response curve, its SCALE control, the limiter readout and
// the toast are built but never added to any parent: nothing depends on them, they are bound to no
// parameter and, never showing, run no timer.
class MainGUI : public juce::Component,
                public juce::Button::Listener,
                public juce::Slider::Listener,
                public juce::MultiTimer
{
public:
    static constexpr float designHeight = 255.0f;
    static constexpr int refreshMs = 250;

    explicit MainGUI (PluginProcessor&);
    ~MainGUI() override;

    void paint (juce::Graphics&) override;
    void resized() override;
    void buttonClicked (juce::Button*) override;
    void sliderValueChanged (juce::Slider*) override;
    void timerCallback (int timerID) override;

    SliderLinker& getInputOutputLinker() { return inputOutputLinker; }
    bool isShowingBypassOverlay() const;

private:
    using SliderAttachment = juce::AudioProcessorValueTreeState::SliderAttachment;
    using ButtonAttachment = juce::AudioProcessorValueTreeState::ButtonAttachment;

    void placeComponent (float x, float y, float w, float h, juce::Component&);
    void placeSlider (float x, float y, float w, float h, juce::Slider&, LAFs::SliderLAF&, float imageWidth = 0.0f,
                      float imageHeight = 0.0f, float centreXFraction = 0.0f, float centreYFraction = 0.0f);
    void placeButton (float x, float y, float w, float h, juce::Button&, LAFs::ButtonLAF&);
    void attachSlider (juce::Slider&, LAFs::SliderLAF&);
    void attachButton (juce::Button&, LAFs::ButtonLAF&);
    void updateSwitchLooks();
    void updateAlternateLooks();
    IOMeter::Getter peakGetter (bool isOutput, int channel);
    IOMeter::Getter levelGetter (bool isOutput, int channel);

    PluginProcessor& processor;

public:
    // Reached by the content panel, the deck panel and the editor.
    LAFs::ButtonLAF labelLook { 0, false, false };
    LAFs::ButtonLAF infoDumpLook { 0, false, false };
    juce::ToggleButton infoDumpSwitch;
    std::array<std::unique_ptr<BandGUI>, 5> bandPages;
    LAFs::SliderLAF bandSelectorLook { 1, 0 };
    MSlider bandSelector;
    IOMeter leftMeter, rightMeter;
    StaticRCComponent responseCurve;
    LAFs::SliderLAF scaleLook { 0, 0 };
    MSlider scaleSlider;
    MToggleButton scaleUpArrow, scaleDownArrow;
    LAFs::SliderLAF inputLook { 3, 0 }, outputLook { 2, 0 };
    MSlider inputSlider, outputSlider;
    LAFs::ButtonLAF linkLook { 33, false, false };
    juce::ToggleButton linkToggle;
    meters::BWLimiterGRMeter limiterMeter;
    LAFs::ButtonLAF lowShelfOnLook { 2, false, false };
    MToggleButton lowShelfOn;
    LAFs::SliderLAF lowShelfGainLook { 10, 0 };
    MSlider lowShelfGain;
    LAFs::ButtonLAF highShelfOnLook { 2, false, false };
    MToggleButton highShelfOn;
    LAFs::SliderLAF highShelfGainLook { 11, 0 };
    MSlider highShelfGain;
    LAFs::ButtonLAF lowBiasOnLook { 2, false, false };
    MToggleButton lowBiasOn;
    LAFs::SliderLAF lowBiasLook { 10, 0 };
    MSlider lowBias;
    LAFs::ButtonLAF highBiasOnLook { 2, false, false };
    MToggleButton highBiasOn;
    LAFs::SliderLAF highBiasLook { 11, 0 };
    MSlider highBias;
    LAFs::SliderLAF tapeModeLook { 18, 1 }, tapeFormulaLook { 20, 1 }, tapeSpeedLook { 19, 1 };
    MSlider tapeMode, tapeFormula, tapeSpeed;
    LAFs::SliderLAF shelfPositionLook { 21, 0 };
    MSlider shelfPosition;
    MToggleButton preLabel, postLabel;
    SliderLinker inputOutputLinker { inputSlider, outputSlider };
    SliderLinker biasLinker { lowBias, highBias };
    SliderLinker shelfLinker { lowShelfGain, highShelfGain };
    ToastMessage toast;

private:
    std::unique_ptr<ButtonAttachment> infoDumpAttachment;
    std::unique_ptr<juce::SliderParameterAttachment> inputAttachment, outputAttachment, shelfPositionAttachment;
    std::unique_ptr<ButtonAttachment> lowShelfOnAttachment;
    std::unique_ptr<SliderAttachment> lowShelfGainAttachment;
    std::unique_ptr<ButtonAttachment> highShelfOnAttachment;
    std::unique_ptr<SliderAttachment> highShelfGainAttachment, tapeSpeedAttachment, tapeModeAttachment, tapeFormulaAttachment;
    std::unique_ptr<ButtonAttachment> lowBiasOnAttachment;
    std::unique_ptr<SliderAttachment> lowBiasAttachment;
    std::unique_ptr<ButtonAttachment> highBiasOnAttachment;
    std::unique_ptr<SliderAttachment> highBiasAttachment;

    // Scaled once per size, so a repaint (the meters' every 30 ms) only copies pixels.
    juce::Image background, bypassOverlay, scaledBackground, scaledOverlay;
    bool overlayShown = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MainGUI)
};

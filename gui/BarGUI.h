/*
 * Holds the lower bar's looks, controls and parameter attachments, together with the small state
 * of its veil. Each look is declared before the control that uses it, and the attachments after
 * both, so destruction, which runs backwards, removes attachments first, then controls, then
 * looks. The veil is stored as a whole number of steps and turned into an opacity on demand. Both
 * timers run on the message thread, as do clicks and painting, so that state needs no lock.
 */
#pragma once

#include "core/ParameterIds.h"
#include "core/PluginProcessor.h"
#include "gui/ButtonLAF.h"
#include "gui/MSlider.h"
#include "gui/MToggleButton.h"
#include "gui/SliderLAF.h"

#include <memory>
#include <vector>

// The lower effects bar: lo-fi, modulation (wow, flutter, flange and the slow/fast lever) and the
// tape delay. Section lamps go dark while the machine is bypassed or the tape is on THRU, and a
// dark veil fades over the bar while the tape is on THRU.
class BarGUI : public juce::AudioProcessorEditor,
               public juce::Button::Listener,
               public juce::Slider::Listener,
               public juce::MultiTimer
{
public:
    explicit BarGUI (PluginProcessor& processor);
    ~BarGUI() override;

    void paint (juce::Graphics&) override;
    void paintOverChildren (juce::Graphics&) override;
    void resized() override;
    void buttonClicked (juce::Button*) override;
    void sliderValueChanged (juce::Slider*) override {}
    void timerCallback (int timerID) override;

    // Runs from 0 to 0.4 for steps 0 to 8; step 3, for example, gives 0.15.
    float getVeilOpacity() const { return (float) veilSteps * veilStep; }

    enum TimerIds
    {
        // timerCallback tells the timers apart by these numbers, so they must differ.
        lampTimer = 0,
        veilTimer = 8
    };

    // Half the design space's height: rectangles in resized may reach down to 354 units.
    static constexpr float designHeight = 177.0f;
    static constexpr float veilStep = 0.05f;
    static constexpr int fullVeilSteps = 8;

private:
    PluginProcessor& processor;
    // Stays within 0 to fullVeilSteps, since stepVeil moves it by one toward a target in that
    // range.
    int veilSteps = 0;
    juce::Image background;

public:
    // The controls, each after its look, named after their parameters. The mode areas have no
    // parameter: they set the lever.
    LAFs::ButtonLAF loFiSwitchLaf { 3, false, false };
    // A control's name is the ID its attachment looks up, so changing the name changes or breaks
    // the binding.
    MToggleButton loFiSwitch { ids::loFiOn };
    LAFs::SliderLAF loFiRangeLaf { 23, 0 };
    MSlider loFiRange { ids::loFiRange };
    LAFs::ButtonLAF modulationSwitchLaf { 3, false, false };
    MToggleButton modulationSwitch { ids::modulationOn };
    LAFs::SliderLAF modeLeverLaf { 27, 0 };
    MSlider modeLever { ids::modulationMode };
    LAFs::ButtonLAF fastAreaLaf { 0, false, false }, slowAreaLaf { 0, false, false };
    juce::ToggleButton fastArea, slowArea;
    LAFs::ButtonLAF flangeLaf { 51, false, false };
    MToggleButton flange { ids::flange };
    LAFs::SliderLAF flutterLaf { 24, 0 };
    MSlider flutter { ids::flutter };
    LAFs::SliderLAF wowLaf { 24, 0 };
    MSlider wow { ids::wow };
    LAFs::ButtonLAF delaySwitchLaf { 3, false, false };
    MToggleButton delaySwitch { ids::delayOn };
    LAFs::SliderLAF delayRateLaf { 14, 1 };
    MSlider delayRate { ids::delayIps };
    LAFs::SliderLAF delayFeedbackLaf { 25, 0 };
    MSlider delayFeedback { ids::delayFeedback };
    LAFs::SliderLAF delayOffsetLaf { 25, 0 };
    MSlider delayOffset { ids::delayOffset };
    LAFs::SliderLAF delayBlendLaf { 26, 0 };
    MSlider delayBlend { ids::delayBlend };
    LAFs::SliderLAF delayLowPassLaf { 9, 0 };
    MSlider delayLowPass { ids::delayLowPass };
    LAFs::SliderLAF delayHighPassLaf { 9, 0 };
    MSlider delayHighPass { ids::delayHighPass };

private:
    // Box and image size are in design units. The image size and centre may be left out; their
    // zeros are then passed to the look.
    struct SliderPlacement
    {
        juce::Rectangle<float> design;
        float imageWidth = 0.0f, imageHeight = 0.0f, centreX = 0.0f, centreY = 0.0f;
    };

    void attachButton (juce::Button& button, LAFs::ButtonLAF& look, bool clickNow = false);
    void attachSlider (juce::Slider& slider, LAFs::SliderLAF& look);
    void placeButton (juce::Rectangle<float> design, juce::Button& button, LAFs::ButtonLAF& look);
    void placeSlider (const SliderPlacement& placement, juce::Slider& slider, LAFs::SliderLAF& look, float dragFactor = 2.0f);
    void applyLampRule();
    void stepVeil();
    bool isDark() const;
    bool isTapeOn() const;

    std::vector<std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment>> buttonAttachments;
    std::vector<std::unique_ptr<juce::SliderParameterAttachment>> sliderAttachments;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BarGUI)
};

#pragma once

#include "gui/ButtonLAF.h"
#include "gui/MSlider.h"
#include "gui/MToggleButton.h"
#include "gui/SliderLAF.h"

#include <juce_audio_processors/juce_audio_processors.h>

class PluginProcessor;

// The control page of one dynamic-EQ band: on/off, frequency, Q, gain, the dynamics settings, the
// side-chain filters, the dynamics direction and listen. The bands take their settings from the
// model values, so the controls are bound to nothing; the page's one behaviour beyond drawing is
// keeping its side-chain high-pass at least 50 below its low-pass. It lays itself out in the
// editor's design space (1568 across, twice the processor's design height down). Message thread.
class BandGUI : public juce::AudioProcessorEditor,
                public juce::Button::Listener,
                public juce::Slider::Listener
{
public:
    // The band's parameter IDs are accepted for the main panel's sake but name nothing here.
    BandGUI (PluginProcessor& processor, juce::String title, juce::StringArray parameterIds);

    void paint (juce::Graphics&) override;
    void resized() override;
    void buttonClicked (juce::Button*) override {}
    void sliderValueChanged (juce::Slider*) override;

    static constexpr float knobY = 650.0f, knobWidth = 116.0f, knobHeight = 160.0f;
    static constexpr double sideChainGap = 50.0, lowestLowPass = 60.0, highestHighPass = 19950.0;

private:
    void attachSlider (MSlider& slider, LAFs::SliderLAF& look);
    void attachButton (juce::Button& button, LAFs::ButtonLAF& look);
    void placeKnob (MSlider& knob, LAFs::SliderLAF& look, float designX);
    void placeButton (juce::Button& button, LAFs::ButtonLAF& look, juce::Rectangle<float> design);
    void paintCaption (juce::Graphics&, const juce::Component& control, const juce::String& text) const;

    const juce::String title;
    PluginProcessor& processor;

    LAFs::ButtonLAF onLook { 17, false, false };
    MToggleButton onButton { "actv_btn" };
    LAFs::SliderLAF frequencyLook { 1, 0 };
    MSlider frequencyKnob { "freq_sldr" };
    LAFs::SliderLAF qLook { 1, 0 };
    MSlider qKnob { "q_sldr" };
    LAFs::SliderLAF gainLook { 1, 0 };
    MSlider gainKnob { "gain_sldr" };
    LAFs::SliderLAF lowPassLook { 1, 0 };
    MSlider lowPassKnob { "sclpfreq_sldr" };
    LAFs::SliderLAF highPassLook { 1, 0 };
    MSlider highPassKnob { "schpfreq_sldr" };
    LAFs::ButtonLAF listenLook { 17, false, false };
    juce::ToggleButton listenButton { "solo_btn" };
    LAFs::SliderLAF thresholdLook { 1, 0 };
    MSlider thresholdKnob { "threshold_sldr" };
    LAFs::SliderLAF attackLook { 1, 0 };
    MSlider attackKnob { "pattack_sldr" };
    LAFs::SliderLAF releaseLook { 1, 0 };
    MSlider releaseKnob { "prelease_sldr" };
    LAFs::SliderLAF ratioLook { 1, 0 };
    MSlider ratioKnob { "ratio_sldr" };
    LAFs::SliderLAF kneeLook { 1, 0 };
    MSlider kneeKnob { "knee_sldr" };
    LAFs::ButtonLAF dynamicsLook { 18, false, false };
    MToggleButton dynamicsButton { "dynmode_btn" };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BandGUI)
};

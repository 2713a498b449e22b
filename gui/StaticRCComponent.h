#pragma once

#include <juce_dsp/juce_dsp.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <vector>

class PluginProcessor;

// The combined response of the five dynamic-EQ bands on a log axis from 10 Hz to 20 kHz: once with
// each band's static gain (white) and once with its held current gain (red), the side-chain span of
// the selected band and a clickable marker per band. It reads the processor's band model values,
// band selection and band gain holders; a band whose values cannot make a filter (no sample rate,
// a frequency of 0 or at or above half the rate, a Q of 0, anything not finite) is left out.
//
// Its refresh timer runs only while it is showing, so a display that is never shown costs nothing.
// Message thread.
class StaticRCComponent : public juce::Component,
                          public juce::Timer,
                          public juce::Button::Listener
{
public:
    explicit StaticRCComponent (PluginProcessor& processor);
    ~StaticRCComponent() override;

    // The slider the band markers select bands with (values 1 to 5); may be null.
    void setBandSelector (juce::Slider* selector);

    void paint (juce::Graphics&) override;
    void resized() override;
    void visibilityChanged() override;
    void parentHierarchyChanged() override;
    void timerCallback() override;
    void buttonClicked (juce::Button*) override;

    // Filter coefficients from the bands' current settings.
    void computeResponseCurves();
    // Both curves and the band markers' places from the coefficients.
    void rebuildCurvePaths();

    static constexpr int numBands = 5;
    static constexpr int refreshMs = 100;

private:
    struct BandFilter
    {
        juce::dsp::IIR::Filter<float> filter;
        bool bandOff = true;
    };

    // A marker's click area; the marker itself is painted by the display.
    struct MarkerButton : public juce::ToggleButton
    {
        void paintButton (juce::Graphics&, bool, bool) override {}
    };

    juce::Rectangle<float> plotArea() const;
    float xOfFrequency (float hz) const;
    float yOfGain (float db) const;
    float gainRange() const;
    double sampleRate() const;
    float bandValue (int band, int field) const;
    void setCoefficients (BandFilter& target, bool on, float frequency, float q, float gainDb) const;
    std::vector<juce::Point<float>> responsePoints (const std::array<BandFilter, numBands>& filters) const;
    void placeBandButtons();
    void updateTimer();

    void paintGrid (juce::Graphics&) const;
    void paintSideChainSpan (juce::Graphics&) const;
    void paintAxisLabels (juce::Graphics&) const;
    void paintBandMarker (juce::Graphics&, int band, juce::Colour numberColour) const;

    PluginProcessor& processor;
    juce::Component::SafePointer<juce::Slider> bandSelector;
    std::array<BandFilter, numBands> staticFilters, dynamicFilters;
    juce::Path staticCurve, dynamicCurve, curveGap;
    double curveRate = 0.0;
    float curveRange = 1.0f;
    const std::array<juce::Colour, numBands> bandColours { juce::Colour (0xff008000), juce::Colour (0xff0000ff),
                                                           juce::Colour (0xffa52a2a), juce::Colour (0xffdaa520),
                                                           juce::Colour (0xff8a2be2) };
    std::array<MarkerButton, numBands> bandButtons;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StaticRCComponent)
};

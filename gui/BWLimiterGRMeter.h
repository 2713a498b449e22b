#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>

namespace meters
{
// A numeric readout of the limiter's gain reduction in dB that glides to each new reading and back to 0
// once the readings have stood still for a while. Its refresh timer runs only while it is showing.
class BWLimiterGRMeter : public juce::Component,
                         public juce::MultiTimer
{
public:
    using Getter = std::function<float()>;

    explicit BWLimiterGRMeter (std::array<Getter, 3> getters);

    void paint (juce::Graphics&) override;
    void resized() override;
    void visibilityChanged() override;
    void parentHierarchyChanged() override;
    void timerCallback (int timerID) override;

    float getDisplayedValue() const { return displayed.getCurrentValue(); }

    static constexpr int refreshMs = 40;

private:
    void updateTimer();

    std::array<Getter, 3> getters;
    float lastReading = -99.0f;
    int lastWholeReading = 0;
    int unchangedTicks = 0;
    juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear> displayed;
    juce::Image background;
    juce::Font font { 17.0f };
    juce::Rectangle<float> textArea, imageArea;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BWLimiterGRMeter)
};
} // namespace meters

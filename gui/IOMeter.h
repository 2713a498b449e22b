#pragma once

#include "dsp/EnvelopeDetector.h"
#include "gui/ButtonLAF.h"
#include "gui/EmbeddedImages.h"
#include "gui/MToggleButton.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>

class PluginProcessor;

// One channel's VU meter: an IN and an OUT needle cut from film strips, the held peak readouts, a glow
// that follows the tape model's band activity, and the IN/OUT toggle that chooses where the processor
// measures the input (shared by both meters and by every instance through the presets).
class IOMeter : public juce::Component,
                public juce::MultiTimer,
                public juce::Slider::Listener,
                public juce::Button::Listener
{
public:
    using Getter = std::function<float()>;

    enum TimerIds
    {
        refreshTimer = 0,
        inHoldTimer = 1,
        outHoldTimer = 2
    };

    static constexpr int frameCount = 140;
    // The ends of the needles' scale in dB.
    static constexpr double needleScaleMin = -60.0, needleScaleMax = 0.0;
    static constexpr int refreshMs = 30;
    static constexpr int inHoldMs = 1000;
    static constexpr int outHoldMs = 800;

    // Getters in the order input peak, input level, output peak, output level (dB).
    IOMeter (PluginProcessor&, std::array<Getter, 4> getters, int channel);
    ~IOMeter() override;

    void paint (juce::Graphics&) override;
    void resized() override;
    void timerCallback (int timerID) override;
    void buttonClicked (juce::Button*) override;
    void sliderValueChanged (juce::Slider*) override {}

    void setOtherToggle (juce::ToggleButton* other) { otherToggle = other; }
    juce::ToggleButton& getToggle() { return toggle; }

    // The needle frame that shows a level (dB) after the needle's ballistics.
    static int frameForLevel (double levelDb);

    float getInValue() const { return inValue; }
    float getOutValue() const { return outValue; }
    float getInHold() const { return inHold.getCurrentValue(); }
    float getOutHold() const { return outHold.getCurrentValue(); }
    int getLastInFrame() const { return lastInFrame; }
    int getLastOutFrame() const { return lastOutFrame; }
    float getOverlayOpacity() const;
    // False once the last paint shows the current readings with the needles at rest on them: a
    // silent meter then costs no painting.
    bool needsRepaint() const;

private:
    struct Reading
    {
        float& value;
        juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear>& hold;
        bool& releasing;
        int timerID, holdMs;
    };

    void update (Reading reading, float peakDb);
    int drawNeedle (juce::Graphics&, const LAFs::FilmStrip& frames, EnvelopeDetector&, float valueDb);

    PluginProcessor& processor;
    std::array<Getter, 4> getters;
    float inValue = -60.0f, outValue = -60.0f;
    juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear> inHold, outHold;
    bool inReleasing = false, outReleasing = false;
    LAFs::FilmStrip inNeedleFrames, outNeedleFrames;
    EnvelopeDetector inDetector, outDetector;
    std::array<juce::Image, 2> overlays;
    const int channel;
    LAFs::ButtonLAF toggleLook { 48, false, false };
    MToggleButton toggle;
    juce::Component::SafePointer<juce::ToggleButton> otherToggle;
    juce::Rectangle<float> needleArea;
    int lastInFrame = 0, lastOutFrame = 0;
    bool painted = false;
    float paintedInHold = 0.0f, paintedOutHold = 0.0f, paintedOpacity = 0.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (IOMeter)
};

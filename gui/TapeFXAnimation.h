#pragma once

#include "gui/EmbeddedImages.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

class PluginProcessor;

// The moving parts over the tape deck: the two reels, whose spin follows the host transport, bypass
// and the tape speed; the head block with its turning roller; a cross-fade between the reels of the
// two tape formulas; and a cross-fade to the empty deck while the tape is switched out (THRU).
// It only reads the processor's values, on the message thread.
class TapeFXAnimation : public juce::Component,
                        public juce::Button::Listener,
                        public juce::Slider::Listener,
                        public juce::MultiTimer
{
public:
    explicit TapeFXAnimation (PluginProcessor&);

    void mouseDown (const juce::MouseEvent&) override {}
    void mouseUp (const juce::MouseEvent&) override {}
    void paint (juce::Graphics&) override;
    void paintOverChildren (juce::Graphics&) override {}
    void resized() override {}
    void buttonClicked (juce::Button*) override {}
    void sliderValueChanged (juce::Slider*) override {}
    void timerCallback (int timerID) override;

    // Takes the head roller's and the four reel strips' frames, each decoded when it is first shown.
    void loadFilmStrips();

    // Draws a picture stretched into an area; a missing picture draws nothing (its size is never
    // divided by).
    static void drawPicture (juce::Graphics& g, const juce::Image& picture, juce::Rectangle<float> area);

    // The whole pixels that the reels' opaque pictures cover as they stand, which the panel below
    // need not paint.
    juce::RectangleList<int> getCoveredArea() const;

    enum TimerIds
    {
        leftReelTimer = 0,
        rightReelTimer = 1,
        transportTimer = 2,
        fadeTimer = 3
    };

    // Frame positions, reel speed (frames per reel tick, less 0.5) and the three fade opacities.
    float leftFrame = 0.0f, rightFrame = 0.0f;
    float reelSpeed = 0.6f;
    float thruAlpha = 0.0f, formulaAlphaA = 0.0f, formulaAlphaB = 0.0f;

private:
    void advanceLeftReel();
    void advanceRightReel();
    void transportStep();
    void fadeStep();
    bool fadeIn (float& alpha);
    bool fadeOut (float& alpha);
    bool coversWith (const std::array<LAFs::FilmStrip, 2>& sets, int frame) const;
    void paintReels (juce::Graphics&, const std::array<LAFs::FilmStrip, 2>& sets, int frame, juce::Rectangle<float> area, float formula) const;

    PluginProcessor& processor;
    LAFs::FilmStrip headRollerFrames;
    // Index 0 holds the reels of formula "456", index 1 those of "900".
    std::array<LAFs::FilmStrip, 2> leftReels, rightReels;
    const int leftFrameCount = 90, rightFrameCount = 60;
    bool accelerating = false, decelerating = false, slowingDown = false;
    float targetSpeed = 2.0f;
    int lastIps = -1;
    bool lastPlaying = false, lastBypassed = false;
    const int speed15 = 1, speed30 = 2;
    const float fadeLimit = 1.0f;
    juce::Image headImage;
    juce::Image thruOverlay;
    juce::Rectangle<float> leftReelArea, rightReelArea, headRollerArea;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TapeFXAnimation)
};

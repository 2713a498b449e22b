#pragma once

#include "gui/ButtonLAF.h"
#include "gui/MSlider.h"
#include "gui/PluginGUI.h"
#include "gui/PresetManagerGui.h"
#include "gui/SliderLAF.h"
#include "gui/UserGuides.h"
#include "gui/VersionWindowGui.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <memory>

class PluginProcessor;

// The window size taken for a stored one: the stored size itself while it lies within the resize
// limits, otherwise the nearest size within them on the window's aspect ratio (width over height).
juce::Point<int> fitWindowSize (juce::Point<int> stored, juce::Point<int> minimum, juce::Point<int> maximum, double aspectRatio);

// The plug-in window: the content panel over the whole window and the top bar over it (settings,
// bypass, polarity, widener, the preset bar's place, A/B compare with its copy button, save-size). It
// makes the embedded typeface the default one, sizes the window from the state on a fixed aspect ratio,
// and runs the A/B compare.
class PluginEditor : public juce::AudioProcessorEditor,
                     public juce::Button::Listener,
                     public juce::Slider::Listener,
                     public juce::MultiTimer
{
public:
    enum TimerIds
    {
        aboutTimer = 0,
        presetTimer = 8,
        repaintSeriesTimer = 18
    };

    // Ids of the settings menu's own items; the user guides use UserGuides::MenuId.
    enum SettingsMenuId
    {
        aboutItem = 1,
        setDefaultSizeItem = 17,
        dimmingTransitionItem = 18,
        hissDimItem = 19
    };

    static constexpr int designWidth = 784;
    static constexpr float presetBarWidth = 450.0f, presetBarHeight = 38.0f;

    explicit PluginEditor (PluginProcessor&);
    ~PluginEditor() override;

    void mouseDown (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void resized() override;
    int getControlParameterIndex (juce::Component&) override;
    void buttonClicked (juce::Button*) override;
    void sliderValueChanged (juce::Slider*) override {}
    void timerCallback (int timerID) override;

    void restoreWindowSize();
    void setUpWindowSize();
    void saveWindowSize();
    void setControlsVisible (bool shouldBeVisible);
    void applyPanelLayout();

    // Shows the about box over a blurred picture of the editor at the next timer tick (within 50 ms);
    // the next click anywhere closes it again.
    void showAboutWindow();
    bool isAboutBoxShown() const { return aboutShown; }

    // Builds the settings menu afresh, its ticks taken as things stand now.
    void buildSettingsMenu();
    const juce::PopupMenu& getSettingsMenu() const { return settingsMenu; }
    // Carries out the menu item of that id; 0 (a dismissed menu) and unknown ids do nothing.
    void handleSettingsMenuResult (int id);
    // The dimming transition as stored in the preset files, or the processor's default.
    bool isDimmingTransitionOn() const;

    // Shows the built menu; replaceable, so tests open no window.
    std::function<void()> showSettingsMenu;
    UserGuides userGuides;

    // The stored window size as the editor takes it: within the resize limits, or the default size when
    // nothing usable is stored.
    juce::Rectangle<int> storedWindowSize() const;
    juce::Point<int> minimumSize() const;
    juce::Point<int> maximumSize() const;

    PluginGUI& getContent() { return content; }

private:
    void attachButton (juce::Button&, LAFs::ButtonLAF&, bool clickNow = false);
    void attachSlider (juce::Slider&, LAFs::SliderLAF&);
    void placeButton (float x, float y, float w, float h, juce::Button&, LAFs::ButtonLAF&);
    void placeSlider (float x, float y, float w, float h, juce::Slider&, LAFs::SliderLAF&);
    void startPanelTransition (juce::Button& toggle, const juce::String& key);
    void switchCompareSlot();

    PluginProcessor& processor;
    juce::LookAndFeel_V4 editorLook;

public:
    LAFs::ButtonLAF settingsLook { 21, false, true };
    juce::ToggleButton settingsButton;
    PluginGUI content;

private:
    juce::Image aboutSnapshot;
    const juce::Colour veilColour { 0xff232323 };
    juce::PopupMenu settingsMenu;

public:
    VersionWindowGui aboutBox;

private:
public:
    LAFs::ButtonLAF bypassLook { 5, false, false };
    juce::ToggleButton bypassButton;
    LAFs::ButtonLAF polarityLook { 6, false, false };
    juce::ToggleButton polarityButton;
    LAFs::ButtonLAF hissDimLook { 6, false, false };
    juce::ToggleButton hissDimButton;
    LAFs::SliderLAF widenerLook { 28, 2 };
    MSlider widener;
    PresetManagerGui presetBar;
    LAFs::ButtonLAF compareLook { 19, false, false };
    juce::ToggleButton compareButton;
    LAFs::ButtonLAF copyLook { 20, false, true };
    juce::ToggleButton copyButton;
    LAFs::ButtonLAF saveSizeLook { 29, false, true };
    juce::ToggleButton saveSizeButton;
    LAFs::SliderLAF mixLook { 4, 3 };
    MSlider mixDisplay;

private:
    using ButtonAttachment = juce::AudioProcessorValueTreeState::ButtonAttachment;
    std::unique_ptr<ButtonAttachment> polarityAttachment, bypassAttachment, hissDimAttachment;
    std::unique_ptr<juce::SliderParameterAttachment> widenerAttachment;
    bool aboutRequested = false, aboutShown = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginEditor)
};

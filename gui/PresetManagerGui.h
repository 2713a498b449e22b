#pragma once

#include "core/PluginProcessor.h"
#include "gui/ButtonLAF.h"
#include "gui/ComboBoxLAF.h"

#include <functional>
#include <memory>

// The windows the preset bar opens. They are kept apart from the bar's logic so that another
// implementation (a test's) can answer them.
class PresetDialogs
{
public:
    virtual ~PresetDialogs() = default;

    // Asks for the file to save the preset into, starting in the given folder; calls back with the
    // chosen file, or with juce::File() when the user cancels.
    virtual void chooseSaveFile (const juce::File& startFolder, std::function<void (const juce::File&)> onChosen) = 0;

    // Asks whether the existing preset file may be replaced; calls back with the answer.
    virtual void askToReplace (const juce::File& existing, std::function<void (bool)> onAnswered) = 0;

    // Tells the user that the preset could not be written.
    virtual void showSaveError() = 0;
};

// The preset bar of the top bar: Save, Previous, the preset list, Next and Save As, with a red dot
// over its top-left corner while the live preset differs from what was loaded or saved.
//
// The bar shows the live preset found by its name, so that a folder changed under it (a preset added
// or removed elsewhere) never makes it show, or Save write over, another preset. The bar selects
// items itself without notification; every change the list reports is the user's choice and loads
// that preset. Loads keep the panels' expansion, leave no modified mark, and let the
// processor watch for edits again only a second later, so the load's own parameter changes do not
// count as edits.
class PresetManagerGui : public juce::AudioProcessorEditor,
                         public juce::Button::Listener,
                         public juce::ComboBox::Listener,
                         public juce::MultiTimer
{
public:
    explicit PresetManagerGui (PluginProcessor& processor);
    ~PresetManagerGui() override;

    void mouseMove (const juce::MouseEvent&) override {}
    void mouseEnter (const juce::MouseEvent&) override {}
    void mouseExit (const juce::MouseEvent&) override {}
    void mouseDown (const juce::MouseEvent&) override {}
    void mouseDrag (const juce::MouseEvent&) override {}
    void mouseUp (const juce::MouseEvent&) override {}
    void mouseDoubleClick (const juce::MouseEvent&) override {}
    void paint (juce::Graphics&) override {}
    void paintOverChildren (juce::Graphics&) override;
    void resized() override;
    void buttonClicked (juce::Button*) override;
    void comboBoxChanged (juce::ComboBox*) override;
    void timerCallback (int timerID) override;

    // Lists the presets folder again (which restamps every file) and selects the live preset.
    void refreshPresetList();
    void setPresetName (const juce::String& name);
    void clearModifiedMark();
    void savePresetAs();
    // Completes Save As with the chosen file (juce::File() when cancelled). The preset extension is
    // appended unless the name ends with it in some letter case; an existing file is replaced only
    // once the user agrees.
    void handleSaveAsResult (const juce::File& chosen);

    void setDialogs (std::unique_ptr<PresetDialogs> replacement);

    enum TimerIds
    {
        markRepaintTimer = 0,
        modifiedWatchDelayTimer = 1
    };

    juce::ComboBox presetBox;
    bool presetLoadedPending = false;
    LAFs::ButtonLAF saveLaf { 25, false, true }, saveAsLaf { 26, true, true }, previousLaf { 27, true, true },
        nextLaf { 28, true, true };
    PluginProcessor& processor;
    juce::ToggleButton saveButton, saveAsButton, previousButton, nextButton;
    ComboBoxLAF comboLaf;
    juce::StringArray presetPaths;

    const float designWidth = 450.0f;
    const float designHeight = 38.0f;

private:
    void addPresetItem (const juce::StringArray& list);
    juce::String livePresetName() const;
    void selectLivePreset();
    void armReselection();
    void save();
    void step (int direction);
    bool loadItem (int itemIndex);
    bool loadPreset (int index);
    void saveAs (const juce::File& file, const juce::String& name);
    std::unique_ptr<juce::XmlElement> stateSavedAs (const juce::String& name);
    bool writePreset (const juce::File& file, const juce::String& name);

    std::unique_ptr<PresetDialogs> dialogs;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetManagerGui)
};

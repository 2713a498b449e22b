#include "gui/PresetManagerGui.h"

#include "core/ParameterIds.h"
#include "core/PresetFiles.h"
#include "core/StateBlockFile.h"
#include "gui/DesignScale.h"

namespace
{
constexpr int momentaryReleaseMs = 100;
constexpr int markRepaintMs = 500;
constexpr int modifiedWatchDelayMs = 1000;
constexpr int modifiedWatchPeriodMs = 1000;

juce::String presetNameOf (const juce::String& path)
{
    return juce::File (path).getFileName().dropLastCharacters (ids::presetExtensionLength);
}

// The platform's file chooser and message box.
class NativePresetDialogs : public PresetDialogs
{
public:
    void chooseSaveFile (const juce::File& startFolder, std::function<void (const juce::File&)> onChosen) override
    {
        fileChooser = std::make_unique<juce::FileChooser> ("Save Current Preset", startFolder, "*" + ids::presetExtension);
        // The chooser's own warning is not asked for: it would look for the name as typed, before the
        // bar appends the extension, and so miss the file that is actually replaced.
        fileChooser->launchAsync (juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles,
                                  [onChosen] (const juce::FileChooser& chooser) { onChosen (chooser.getResult()); });
    }

    void askToReplace (const juce::File& existing, std::function<void (bool)> onAnswered) override
    {
        juce::AlertWindow::showOkCancelBox (juce::MessageBoxIconType::WarningIcon, "File already exists",
                                            "There's already a preset called \"" + presetNameOf (existing.getFullPathName())
                                                + "\".\n\nDo you want to replace it?",
                                            "Replace", "Cancel", nullptr,
                                            juce::ModalCallbackFunction::create ([onAnswered] (int result) { onAnswered (result != 0); }));
    }

    void showSaveError() override
    {
        juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, "Error whilst saving",
                                                "Couldn't write to the specified file!", "OK");
    }

private:
    std::unique_ptr<juce::FileChooser> fileChooser;
};

// The preset file a Save As choice stands for: the extension, in any letter case, ends the name.
juce::File presetFileFor (const juce::File& chosen)
{
    const auto fileName = chosen.getFileName();
    const auto name = fileName.endsWithIgnoreCase (ids::presetExtension) ? fileName.dropLastCharacters (ids::presetExtensionLength)
                                                                        : fileName;
    return chosen.getSiblingFile (name + ids::presetExtension);
}

// True also for a link whose target is missing: saving there would replace it.
bool entryExists (const juce::File& file)
{
    return file.exists() || file.isSymbolicLink();
}

// Sets every "EXTRA" entry of the key in a state element, adding one when there is none.
void setExtraEntry (juce::XmlElement& state, const juce::String& key, const juce::var& value)
{
    bool found = false;

    for (auto* child : state.getChildIterator())
    {
        if (child->getTagName().equalsIgnoreCase (ids::extraType) && child->getStringAttribute ("id").equalsIgnoreCase (key))
        {
            child->setAttribute ("value", value.toString());
            found = true;
        }
    }

    if (! found)
    {
        auto* entry = state.createNewChildElement (ids::extraType);
        entry->setAttribute ("id", key);
        entry->setAttribute ("value", value.toString());
    }
}
} // namespace

PresetManagerGui::PresetManagerGui (PluginProcessor& owner)
    : juce::AudioProcessorEditor (owner),
      processor (owner),
      dialogs (std::make_unique<NativePresetDialogs>())
{
    for (auto* look : { &saveLaf, &saveAsLaf, &previousLaf, &nextLaf })
        look->momentaryDelayMs = momentaryReleaseMs;

    const std::pair<juce::ToggleButton*, LAFs::ButtonLAF*> buttons[] = {
        { &saveButton, &saveLaf }, { &saveAsButton, &saveAsLaf }, { &previousButton, &previousLaf }, { &nextButton, &nextLaf }
    };

    for (const auto& [button, look] : buttons)
    {
        button->setClickingTogglesState (true);
        button->setLookAndFeel (look);
        addAndMakeVisible (*button);
        button->addListener (this);
    }

    presetBox.setLookAndFeel (&comboLaf);
    presetBox.addListener (this);
    presetBox.setColour (juce::ComboBox::arrowColourId, juce::Colours::black);
    presetBox.setColour (juce::ComboBox::textColourId, juce::Colours::black);
    presetBox.setColour (juce::ComboBox::backgroundColourId, comboLaf.fillColour);
    presetBox.setTextWhenNothingSelected ("\t  Default");
    presetBox.setJustificationType (juce::Justification::centredLeft);
    addAndMakeVisible (presetBox);

    refreshPresetList();
    startTimer (markRepaintTimer, markRepaintMs);
    startTimer (modifiedWatchDelayTimer, modifiedWatchDelayMs);
}

PresetManagerGui::~PresetManagerGui()
{
    presetBox.setLookAndFeel (nullptr);

    for (auto* button : { &saveButton, &saveAsButton, &previousButton, &nextButton })
        button->setLookAndFeel (nullptr);
}

void PresetManagerGui::setDialogs (std::unique_ptr<PresetDialogs> replacement)
{
    dialogs = std::move (replacement);
}

void PresetManagerGui::paintOverChildren (juce::Graphics& g)
{
    if (! (bool) processor.getExtraValue (ids::redDotState, ids::extraType))
        return;

    const auto diameter = (float) getWidth() / 50.0f;
    g.setColour (juce::Colour (0xffff0000));
    g.fillEllipse (0.0f, 0.0f, diameter, diameter);
}

void PresetManagerGui::resized()
{
    const DesignScale scale { designWidth * 0.5f, designHeight * 0.5f, (float) getWidth(), (float) getHeight() };
    const std::tuple<juce::ToggleButton*, LAFs::ButtonLAF*, float, float> buttons[] = {
        { &saveButton, &saveLaf, 0.0f, 70.0f },
        { &previousButton, &previousLaf, 76.0f, 22.0f },
        { &nextButton, &nextLaf, 353.0f, 22.0f },
        { &saveAsButton, &saveAsLaf, 380.0f, 70.0f },
    };

    for (const auto& [button, look, x, width] : buttons)
    {
        button->setBounds (scale.toBounds ({ x, 0.0f, width, designHeight }));
        look->setGeometry ((float) button->getWidth(), (float) button->getHeight(), 0.0f, 0.0f, 0.0f, 0.0f);
    }

    const auto listWidth = (int) ((float) getWidth() * 125.0f / 225.0f);
    const auto listHeight = getHeight();
    presetBox.setBounds (getWidth() / 2 - listWidth / 2, getHeight() / 2 - listHeight / 2, listWidth, listHeight);
}

void PresetManagerGui::timerCallback (int timerID)
{
    if (timerID == markRepaintTimer)
    {
        repaint (0, 0, (int) (0.25f * (float) saveAsButton.getWidth()), saveAsButton.getHeight() / 3);
    }
    else if (timerID == modifiedWatchDelayTimer)
    {
        stopTimer (modifiedWatchDelayTimer);
        processor.startModifiedWatch (modifiedWatchPeriodMs);
    }
}

void PresetManagerGui::refreshPresetList()
{
    repaint();
    const auto list = stampPresetNameInFiles (
        stampPresetIndexInFiles (sortPresetFiles (moveDefaultPresetFirst (findPresetFiles (processor.presetsFolder, {})))));

    presetBox.clear (juce::dontSendNotification);
    addPresetItem (list);
    presetPaths = list;
    selectLivePreset();
}

void PresetManagerGui::addPresetItem (const juce::StringArray& list)
{
    for (int i = 0; i < list.size(); ++i)
    {
        const auto name = presetNameOf (list[i]);

        if (name.isNotEmpty())
            presetBox.addItem (name, i + 1);
    }
}

juce::String PresetManagerGui::livePresetName() const
{
    const juce::ScopedLock lock (processor.stateLock);

    for (const auto& child : processor.apvts.state)
        if (child.getType().toString().equalsIgnoreCase (ids::extraType)
            && child.getProperty ("id").toString().equalsIgnoreCase (ids::presetName))
            return child.getProperty ("value").toString();

    return {};
}

// The live preset is found by its name, never by its stored index, which points at another file
// once presets were added or removed elsewhere. A name that no listed file has is shown as it is,
// with nothing selected.
void PresetManagerGui::selectLivePreset()
{
    const auto name = livePresetName();
    int itemId = 0;

    // Where file names ignore letter case, a preset renamed only in case is still the same file.
    for (const auto ignoringCase : { false, ! juce::File::areFileNamesCaseSensitive() })
        for (int i = 0; i < presetPaths.size() && itemId == 0; ++i)
            if ((ignoringCase ? presetNameOf (presetPaths[i]).equalsIgnoreCase (name) : presetNameOf (presetPaths[i]) == name)
                && presetBox.indexOfItemId (i + 1) >= 0)
                itemId = i + 1;

    presetBox.setSelectedId (itemId, juce::dontSendNotification);

    if (itemId == 0 && name.isNotEmpty())
        presetBox.setText (name, juce::dontSendNotification);

    armReselection();
}

// The list does not report a choice of the item already selected, so that item carries an action
// of its own that loads it again.
void PresetManagerGui::armReselection()
{
    const auto selectedId = presetBox.getSelectedId();

    for (juce::PopupMenu::MenuItemIterator items (*presetBox.getRootMenu()); items.next();)
    {
        auto& item = items.getItem();

        if (selectedId != 0 && item.itemID == selectedId)
            item.action = [bar = juce::Component::SafePointer<PresetManagerGui> (this)]
            {
                if (bar != nullptr)
                    bar->comboBoxChanged (&bar->presetBox);
            };
        else
            item.action = nullptr;
    }
}

void PresetManagerGui::comboBoxChanged (juce::ComboBox* box)
{
    if (box != &presetBox || presetBox.getSelectedId() == 0)
        return;

    // A file that went missing or became unreadable since the listing is not loaded, and the bar
    // shows the live preset again; nothing is listed or rewritten for it.
    if (! loadPreset (presetBox.getSelectedId() - 1))
        selectLivePreset();

    armReselection();
    repaint();
}

bool PresetManagerGui::loadPreset (int index)
{
    const auto element = juce::isPositiveAndBelow (index, presetPaths.size()) ? readStateBlockFile (juce::File (presetPaths[index]))
                                                                              : nullptr;

    if (element == nullptr || ! hasStateRoot (*element))
        return false;

    const auto expandFx = (double) processor.getExtraValue (ids::expandFx, ids::extraType);
    const auto expandLowerBar = (double) processor.getExtraValue (ids::expandLowerBar, ids::extraType);

    processor.stopModifiedWatch();
    stopTimer (modifiedWatchDelayTimer);

    juce::MemoryBlock block;
    juce::AudioProcessor::copyXmlToBinary (*element, block);
    processor.setStateInformation (block.getData(), (int) block.getSize());

    // Written after the load, which replaces every entry of the live state. The name is the file's,
    // also where the file's own name entry is stale (a file the listing may not stamp).
    processor.setExtraValue (index, ids::presetIndex, ids::extraType);
    setPresetName (presetNameOf (presetPaths[index]));
    processor.setExtraValue (expandFx, ids::expandFx, ids::extraType);
    processor.setExtraValue (expandLowerBar, ids::expandLowerBar, ids::extraType);
    clearModifiedMark();
    presetLoadedPending = true;

    for (const auto& id : processor.parameterIds)
        if (auto* value = processor.apvts.getRawParameterValue (id))
            processor.parameterChanged (id, value->load());

    startTimer (modifiedWatchDelayTimer, modifiedWatchDelayMs);
    return true;
}

void PresetManagerGui::buttonClicked (juce::Button* button)
{
    if (button == &saveButton)
    {
        save();
    }
    else if (button == &saveAsButton)
    {
        repaint();
        savePresetAs();
    }
    else if (button == &previousButton)
    {
        step (-1);
    }
    else if (button == &nextButton)
    {
        step (1);
    }
}

// Previous and Next go on past presets that cannot be read to the next one that loads, and stop at
// the ends of the list; Next with nothing selected takes the first item.
void PresetManagerGui::step (int direction)
{
    selectLivePreset();

    for (auto target = presetBox.getSelectedItemIndex() + direction; juce::isPositiveAndBelow (target, presetBox.getNumItems());
         target += direction)
    {
        if (loadItem (target))
        {
            presetBox.setSelectedItemIndex (target, juce::dontSendNotification);
            break;
        }
    }

    armReselection();
    repaint();
}

bool PresetManagerGui::loadItem (int itemIndex)
{
    return loadPreset (presetBox.getItemId (itemIndex) - 1);
}

std::unique_ptr<juce::XmlElement> PresetManagerGui::stateSavedAs (const juce::String& name)
{
    juce::MemoryBlock block;
    processor.getStateInformation (block);
    auto element = parseStateBlock (block.getData(), (int) block.getSize());

    if (element != nullptr)
    {
        setExtraEntry (*element, ids::presetName, name);
        setExtraEntry (*element, ids::redDotState, 0);
    }

    return element;
}

// Writes the live state under the preset's name into the file. Only a write into the presets folder
// that succeeded renames the live preset and clears its mark: a copy kept elsewhere leaves the live
// preset the folder's file it was, and after a failure both stay as they were.
bool PresetManagerGui::writePreset (const juce::File& file, const juce::String& name)
{
    const auto element = stateSavedAs (name);

    if (element == nullptr || ! writeStateBlockFile (file, *element))
        return false;

    if (file.getParentDirectory() == processor.presetsFolder)
    {
        setPresetName (name);
        clearModifiedMark();
    }

    return true;
}

// Save writes over the file of the live preset only; a live preset that no listed file holds is
// saved as a new one.
void PresetManagerGui::save()
{
    selectLivePreset();
    const auto index = presetBox.getSelectedId() - 1;

    if (! juce::isPositiveAndBelow (index, presetPaths.size()))
    {
        savePresetAs();
        return;
    }

    repaint();

    if (! writePreset (juce::File (presetPaths[index]), presetBox.getItemText (presetBox.getSelectedItemIndex())))
    {
        dialogs->showSaveError();
        return;
    }

    presetLoadedPending = true;
}

void PresetManagerGui::savePresetAs()
{
    dialogs->chooseSaveFile (processor.presetsFolder, [bar = juce::Component::SafePointer<PresetManagerGui> (this)] (const juce::File& chosen)
    {
        if (bar != nullptr)
            bar->handleSaveAsResult (chosen);
    });
}

void PresetManagerGui::handleSaveAsResult (const juce::File& chosen)
{
    if (chosen == juce::File())
        return;

    const auto file = presetFileFor (chosen);
    const auto name = presetNameOf (file.getFullPathName());

    // The listing deletes files whose name begins with ".", so such a preset would be lost.
    if (name.isEmpty() || name.startsWithChar ('.'))
    {
        dialogs->showSaveError();
        return;
    }

    if (! entryExists (file))
    {
        saveAs (file, name);
        return;
    }

    dialogs->askToReplace (file, [bar = juce::Component::SafePointer<PresetManagerGui> (this), file, name] (bool replace)
    {
        if (bar != nullptr && replace)
            bar->saveAs (file, name);
    });
}

void PresetManagerGui::saveAs (const juce::File& file, const juce::String& name)
{
    if (! writePreset (file, name))
    {
        dialogs->showSaveError();
        return;
    }

    refreshPresetList();
    const auto index = presetPaths.indexOf (file.getFullPathName());

    if (index < 0 || ! loadPreset (index))
        return;

    presetBox.setSelectedId (index + 1, juce::dontSendNotification);
    armReselection();
    processor.hostNotifyPending = true;
}

void PresetManagerGui::setPresetName (const juce::String& name)
{
    processor.setExtraValue (name, ids::presetName, ids::extraType);
}

void PresetManagerGui::clearModifiedMark()
{
    processor.setExtraValue (0, ids::redDotState, ids::extraType);
    processor.modifiedPending.store (false);
}
